/*
 * Shows the level list and starts the level that is picked. Building runs in a fixed order: the
 * scroll view, the stored unlock level, the buttons that take their look from it, the content
 * height, the grid and finally the opening scroll. A button carries its level number as its tag,
 * which the shared click handler compares with levelOpen and writes to SelectedPlayArea. Leaving
 * by a press switches input off, plays the animation and then fades to the next scene, while the
 * back key changes scene at once.
 */
#include "screens/level_screen.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/globals.hpp"
#include "engine/core/log.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"
#include "play/play_area.hpp"
#include "screens/main_screen.hpp"

namespace {

constexpr double kFadeSeconds = 0.5;
constexpr double kInitialScrollSeconds = 1.0;
constexpr eng::Size kListAreaSize{768, 750};
constexpr float kListWidth = 768;
constexpr int kColumns = 4;
constexpr int kExtraRows = 10;
constexpr double kColumnGap = 70;
constexpr double kRowGap = 40;
constexpr double kTopRowOffset = 70;
constexpr eng::Vec2 kNumberPosition{57, 51};
constexpr float kNumberFontSize = 55;
constexpr int kNumberOutlineWidth = 3;

struct LockLook {
  const char* image;
  eng::Color4B outline;
};

constexpr LockLook kSelectedLook{"QX_LS_Selected.png", {0, 110, 20, 255}};
constexpr LockLook kOpenLook{"QX_LS_UnLock.png", {66, 84, 89, 255}};
constexpr LockLook kLockedLook{"QX_LS_Lock.png", {0, 95, 108, 255}};

// Exactly one button is marked as selected while levelOpen is 1 to 120. At 121, with every level
// won, no number matches and all 120 buttons look open.
const LockLook& LookOf(int level, int levelOpen) {
  if (level == levelOpen) return kSelectedLook;
  return level < levelOpen ? kOpenLook : kLockedLook;
}

// One row of the scroll table. Rows must be in ascending order of upToLevel, because the lookup
// stops at the first match.
struct ScrollStep {
  int upToLevel;
  int percent;
};

// The first bound the highest unlocked level does not exceed gives the percent.
constexpr ScrollStep kInitialScroll[] = {
    {4, 0},   {8, 3},   {12, 7},  {16, 11}, {20, 14},  {24, 18},  {28, 22},  {32, 26},   {36, 29}, {40, 33},
    {44, 37}, {48, 41}, {52, 44}, {56, 48}, {60, 52},  {64, 55},  {68, 59},  {72, 63},   {76, 67}, {80, 71},
    {84, 74}, {88, 78}, {92, 82}, {96, 86}, {100, 89}, {104, 93}, {108, 97}, {120, 100},
};

// Cuts towards zero, it does not round: 62.9 becomes 62.
int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

int UsableLevelOpen(int stored) {
  // A stored 0 becomes 1 and a stored 500 becomes 121, so level 1 can always be played.
  const int usable = std::clamp(stored, 1, LevelScreen::kAllLevelsOpen);
  if (usable != stored) {
    eng::logMessage(
        eng::LogLevel::Warn, "levels",
        "stored LevelOpen " + std::to_string(stored) + " is outside 1 to 121; using " + std::to_string(usable));
  }
  return usable;
}

std::optional<int> InitialScrollPercent(int levelOpen) {
  // For levelOpen 10 the bounds 4 and 8 are too small and 12 is the first to fit, which gives 7
  // percent.
  for (const ScrollStep& step : kInitialScroll)
    if (levelOpen <= step.upToLevel) return step.percent;
  return std::nullopt;
}

eng::RefPtr<eng::Scene> LevelScreen::createScene() { return CreateSceneOf<LevelScreen>(); }

bool LevelScreen::init() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  const float restY = static_cast<float>(static_cast<double>(Scale_XY) * sy);

  background = AddSprite(*this, "QX_LS_BG.png", 384 * sx, 512 * sy, sx, sy);
  backButton = AddSprite(*this, "QX_LS_Back.png", 54 * sx, 978 * sy, sx, restY);
  title = AddSprite(*this, "QX_LS_Title.png", 384 * sx, 971 * sy, sx, restY);
  BuildScrollView();
  // Has to be read before the buttons are built, since their images and outlines depend on it.
  levelOpen = UsableLevelOpen(StoredInt(key::LevelOpen));
  BuildLevelButtons();
  // The 120 buttons fill 30 rows and the extra 10 make 40. The gaps and the top offset are not
  // counted separately in the content height, so they use up part of this reserve. The grid also
  // starts from this total, so it must be complete before PlaceLevelButtons runs.
  rowCount += kExtraRows;
  const float firstHeight = levelButton[1]->contentSize().height;
  scrollView->setInnerSize({kListWidth, static_cast<float>(rowCount * static_cast<double>(firstHeight))});
  PlaceLevelButtons();
  if (const std::optional<int> percent = InitialScrollPercent(levelOpen))
    scrollView->scrollToPercent(static_cast<float>(*percent), kInitialScrollSeconds, true);
  CommonTail();
  return true;
}

void LevelScreen::BuildScrollView() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  eng::RefPtr<eng::VScrollView> view = eng::VScrollView::create();
  // The view gets one scale for both axes, the mean of the two screen factors, so its content is
  // not stretched.
  view->setScale((sx + sy) / 2);
  view->setBounce(true);
  view->setTouchEnabled(true);
  view->setPosition(62 * sx, 86 * sy);
  addChild(view);
  view->setViewSize(kListAreaSize);
  // Switched on but fully transparent: the list never shows a scroll bar.
  view->setScrollBar(true, 0);
  scrollView = view.get();
}

void LevelScreen::BuildLevelButtons() {
  for (int n = 1; n <= kLevelCount; ++n) {
    const LockLook& look = LookOf(n, levelOpen);
    eng::RefPtr<eng::ImageButton> button = eng::ImageButton::create(look.image, look.image);
    // The width scale is 1 because the scroll view already scales its content. A press animation
    // has to return to these same values.
    button->setScale(1, Scale_XY);
    button->setTag(n);
    button->setCallback([this](eng::ImageButton& sender, eng::ButtonEvent type) { onButtonClick(sender, type); });
    scrollView->content().addChild(button);
    levelButton[n] = button.get();

    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    eng::RefPtr<eng::Label> label =
        eng::Label::createTtf(text, kGameFont, kNumberFontSize, {}, eng::HAlign::Left, eng::VAlign::Top);
    label->enableOutline(look.outline, kNumberOutlineWidth);
    label->setPosition(kNumberPosition);
    label->enableBold();
    button->addChild(label);
    numberLabel[n] = label.get();

    // Counts completed rows only. That is exact for 120 levels; a level count not divisible by 4
    // would leave its last row uncounted.
    if (n % kColumns == 0) ++rowCount;
  }
}

void LevelScreen::PlaceLevelButtons() {
  // Integer accumulators; each sum is formed in floating point, then truncated.
  const double w1 = levelButton[1]->contentSize().width;
  const double h1 = levelButton[1]->contentSize().height;
  int x = Trunc(w1 * 0.5);
  // Heights count up from the bottom of the content, so the first row gets the largest y. With 40
  // rows and a button height of 100, it lies at 4000 - 70 = 3930 and the next at 3790.
  int y = Trunc(rowCount * h1 - kTopRowOffset);
  for (int n = 1; n <= kLevelCount; ++n) {
    levelButton[n]->setPosition(static_cast<float>(x), static_cast<float>(y));
    if (n % kColumns == 0) {
      x = Trunc(w1 * 0.5);
      y = Trunc(y - (h1 + kRowGap));
    } else {
      // With buttons 120 wide the four columns lie at x = 60, 250, 440 and 630.
      x = Trunc(x + (levelButton[n]->contentSize().width + kColumnGap));
    }
  }
}

void LevelScreen::onButtonClick(eng::ImageButton& sender, eng::ButtonEvent type) {
  if (type != eng::ButtonEvent::Ended) return;
  eng::logLine("Button clicked ENDED");
  const int n = sender.tag();
  // A locked level is ignored before any sound or input change, so the list stays usable.
  if (n > levelOpen) return;
  Tap_Sound();
  // Input stays off from here on: the play area's own gating brings it back.
  LeaveWithInputOff();
  // Set before the animation starts, because its callback builds the play area from this value.
  SelectedPlayArea = n;
  PressAnimation(sender, 1, Scale_XY, [this] { ReplaceScreen(); });
}

void LevelScreen::onTouchEnded(const eng::Touch& touch) {
  // The base handler has to run first: the hit test below reads touchPoint, which must hold the
  // end of this touch.
  ScreenLayer::onTouchEnded(touch);
  if (!backButton->isVisible() || !backButton->boundingBox().contains(touchPoint)) return;
  Tap_Sound();
  LeaveWithInputOff();
  // The scale passed on is the one the back button was built with, so it comes back to its
  // original size.
  PressAnimation(*backButton, DesignScaleX(), static_cast<float>(static_cast<double>(Scale_XY) * DesignScaleY()),
                 [this] { ReplaceBack(); });
}

void LevelScreen::LeaveWithInputOff() {
  Touch_Disable();
  // After a fade-in, input is back at the fade's end while the opening's Touch_Enable is still
  // pending; left armed it would take a second press during this one's animation.
  unschedule<&ScreenLayer::Touch_Enable>();
}

void LevelScreen::onKeyReleased(eng::KeyCode key) {
  if (key != eng::KeyCode::Back) return;
  eng::Runtime::get().stage().replaceScene(MainScreen::createScene());
  setBackKeyEnabled(false);
}

void LevelScreen::ReplaceScreen() {
  eng::Runtime::get().stage().replaceSceneWithFade(PlayArea::createScene(), kFadeSeconds);
}

void LevelScreen::ReplaceBack() {
  eng::Runtime::get().stage().replaceSceneWithFade(MainScreen::createScene(), kFadeSeconds);
}
