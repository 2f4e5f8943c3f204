#pragma once
// The theme picker: a scene of its own, pushed over the paused play scene, with six theme
// buttons (locked ones unlock after a rewarded video) and a close button.
#include "engine/scene/image_button.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "screens/video_wait.hpp"

// Themes are numbered 1 to 6.
inline constexpr int kThemeCount = 6;
// Tag of the picker's close button.
inline constexpr int kThemeCloseTag = 51;

// The theme to use for a stored "SelectedTheme": the value itself when it is 1 to 6, else
// theme 1 (an absent key reads 0; a damaged or foreign store may hold anything). It writes
// no log line, as the play area asks every frame; start-up reports a bad value once.
int UsableTheme(int stored);

// The picker layer, the only child of its scene; its reward unlocks the pending theme.
class Theme_Selection : public VideoWaitPopup {
 public:
  // A new scene whose only child is a new picker.
  static eng::RefPtr<eng::Scene> createScene();

  // Builds the panel, the theme buttons with their locks, the close button and the loading
  // overlay, then gates input; always true.
  bool init() override;
  // Back key: the level selection becomes the only scene, ending the paused level too.
  void onKeyReleased(eng::KeyCode key) override;
  // Drags the close button under a finger that came down on no button.
  void onTouchMoved(const eng::Touch& touch) override;
  // Stores the point in the popup root's space.
  void onTouchEnded(const eng::Touch& touch) override;
  // Click handler of every button of the picker; only a press released on the button acts.
  virtual void onButtonClick(eng::ImageButton& sender, eng::ButtonEvent event);

  eng::Sprite* popupPanel = nullptr;
  // The theme whose video was requested last (0 before the first request).
  int pendingTheme = 0;
  // Set by the back key: the picker is leaving for the level selection, a close can no
  // longer return to the paused level.
  bool leftForLevels = false;
  // Entries 1 to 6 by theme number; entry 0 is never used.
  eng::ImageButton* themeItem[kThemeCount + 1] = {};
  eng::ImageButton* closeButton = nullptr;
  eng::ImageButton* lockLower[kThemeCount + 1] = {};
  eng::ImageButton* lockCentre[kThemeCount + 1] = {};

 protected:
  // Unlocks and selects the pending theme, with its grow-back and sparkles.
  void GrantReward() override;

 private:
  // Stores the theme as the chosen one and shows it selected.
  void SelectTheme(int theme);
  // Pops the picker's scene; the paused level comes back with its pause popup.
  void CloseThemePicker();
  // Sparkles on the button of the theme selected at this moment.
  void SparkleSelectedTheme();
};
