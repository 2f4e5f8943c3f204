#pragma once
// The level selection: 120 numbered level buttons in four columns in a vertical scroll view,
// the highest unlocked level marked, the levels above it locked; a back button and the back
// key lead to the main menu.
#include <optional>

#include "app/screen_template.hpp"
#include "engine/scene/image_button.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/scroll_view.hpp"
#include "engine/scene/sprite.hpp"

class LevelScreen : public ScreenLayer {
 public:
  // Levels shown, and the size of the arrays indexed by level number.
  static constexpr int kLevelCount = 120;
  static constexpr int kLevelSlots = 350;
  // Highest unlocked level once every level has been won.
  static constexpr int kAllLevelsOpen = kLevelCount + 1;

  // A new scene holding one new level selection.
  static eng::RefPtr<eng::Scene> createScene();
  // Builds the background, back button, title, list and buttons, starts the initial
  // scroll, then the common tail; always true.
  bool init() override;
  // The back key shows a new main menu at once, then switches this screen's back key off.
  void onKeyReleased(eng::KeyCode key) override;
  // Tests the back button at the point where the touch ended.
  void onTouchEnded(const eng::Touch& touch) override;
  // Level buttons' callback: an ended press on an open level starts it.
  void onButtonClick(eng::ImageButton& sender, eng::ButtonEvent type);
  // Fades over 0.5 s to a new play area of the current level.
  void ReplaceScreen();
  // Fades over 0.5 s to a new main menu.
  void ReplaceBack();

  // Highest unlocked level, read once from "LevelOpen" (see UsableLevelOpen).
  int levelOpen = 0;
  // Rows of the list's content: one per four levels, then 10 more.
  int rowCount = 0;
  // Non-owning: nodes of the scene graph.
  eng::VScrollView* scrollView = nullptr;
  eng::ImageButton* levelButton[kLevelSlots] = {};
  eng::Sprite* backButton = nullptr;
  eng::Sprite* title = nullptr;
  eng::Label* numberLabel[kLevelSlots] = {};
  eng::Sprite* background = nullptr;

 private:
  // Input off for good (Touch_Disable, and the opening's pending Touch_Enable dropped): the
  // press under way leaves the screen, the next screen's gating brings input back.
  void LeaveWithInputOff();
  void BuildScrollView();
  void BuildLevelButtons();
  // Places the buttons on the grid from the first button's size.
  void PlaceLevelButtons();
};

// The highest unlocked level the level selection works with for a stored "LevelOpen": a value
// outside 1 to 121 (absent, damaged or foreign store) is clamped into that range with a log
// line, so the player is never locked out.
int UsableLevelOpen(int stored);

// Vertical percent of the initial scroll for the highest unlocked level; empty above 120,
// where the list stays at its top.
std::optional<int> InitialScrollPercent(int levelOpen);
