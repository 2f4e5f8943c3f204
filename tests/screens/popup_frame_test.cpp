/*
 * Builds popups from frame-table rows over a touch-counting screen and checks where root and
 * dimmer sit, how the root moves or grows in, and where touches and back keys go. The fixture runs
 * one scene with that screen; a test opens a bare popup on it, steps simulated time, then reads
 * positions, scales and press counts. Popup and screen append to one key list, so the order of its
 * entries is the order of delivery. The last suite repeats the touch check with the game's own
 * popups over a level.
 */
#include "screens/popup_frame.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/input_hub.hpp"
#include "engine/stage/stage.hpp"
#include "screens/instruction_popup.hpp"
#include "screens/level_complete.hpp"
#include "screens/level_failed.hpp"
#include "screens/setting_screen.hpp"
#include "tests/app/game_world.hpp"
#include "tests/play/play_world.hpp"

namespace {

// A popup of one frame-table row and nothing else; it records the back keys it receives.
class FramePopup : public PopupLayer {
 public:
  // The row is held by reference and the list by plain pointer, so both must outlive the popup; a
  // null list turns the recording off.
  FramePopup(const PopupFrame& row, std::vector<std::string>* keys, std::string label)
      : row_(row), keys_(keys), label_(std::move(label)) {}
  bool init() override {
    BuildFrame(row_);
    CommonTail();
    return true;
  }
  void onKeyReleased(eng::KeyCode) override {
    if (keys_) keys_->push_back(label_);
  }

 private:
  const PopupFrame& row_;
  std::vector<std::string>* keys_;
  std::string label_;
};

// A screen beneath the popups: a window-sized button that counts its presses, and a record
// of its back keys.
class Beneath : public ScreenLayer {
 public:
  explicit Beneath(std::vector<std::string>* keys) : keys_(keys) {}
  bool init() override {
    eng::RefPtr<eng::MenuItemImage> item =
        eng::MenuItemImage::create("BlackBG.png", "BlackBG.png", [this] { ++pressed; });
    item->setScale(2);
    eng::RefPtr<eng::Menu> menu = eng::Menu::create({item});
    menu->setPosition(384, 512);
    addChild(menu);
    CommonTail();
    return true;
  }
  void onKeyReleased(eng::KeyCode) override {
    if (keys_) keys_->push_back("screen");
  }
  int pressed = 0;

 private:
  std::vector<std::string>* keys_;
};

class FrameOfPopup : public test::GameWorld {
 protected:
  FrameOfPopup() {
    // The expected y scales are the x scales times this value: 1.2 x 0.8 = 0.96, 1.3 x 0.8 = 1.04,
    // 1.5 x 0.8 = 1.2.
    Scale_XY = 0.8f;
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    screen = eng::RefPtr<Beneath>(new Beneath(&keys));
    screen->init();
    scene->addChild(screen);
    h.stage().runWithScene(scene);
  }
  // Builds a popup of the row over the parent, as a creator does.
  FramePopup* open(const PopupFrame& row, eng::Node& parent, int z = kPopupZ, std::string label = "popup") {
    // The local reference ends with this function and the parent keeps the popup alive, so a test
    // that closes the popup and still reads it must hold a reference of its own.
    eng::RefPtr<FramePopup> popup(new FramePopup(row, &keys, std::move(label)));
    popup->init();
    parent.addChild(popup, z);
    return popup.get();
  }
  // Taps at the window's corners and centre.
  void tapEverywhere() {
    for (eng::Vec2 p :
         {eng::Vec2{1, 1}, eng::Vec2{767, 1}, eng::Vec2{1, 1023}, eng::Vec2{767, 1023}, eng::Vec2{384, 512}}) {
      h.tap(p);
      h.step(2);
    }
  }

  std::vector<std::string> keys;
  eng::RefPtr<Beneath> screen;
};

struct RowCase {
  const char* name;
  const PopupFrame* row;
  bool dimmerOnRoot;
  // Scale on screen with all ancestors multiplied in. A dimmer on the popup keeps its own 2 x 2;
  // one on the root also takes the root's rest scale, 2 x 1.2 = 2.4 and 2 x 0.96 = 1.92.
  eng::Vec2 dimmerDrawnScale;
  int dimmerOpacity;
  eng::Vec2 restPosition;
  eng::Vec2 restScale;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

const RowCase kRows[] = {
    {"HowToPlay", &kHowToPlayFrame, false, {2, 2}, 230, {0, 0}, {1.2f, 0.96f}},
    {"Win", &kWinFrame, true, {2.4f, 1.92f}, 200, {0, 0}, {1.2f, 0.96f}},
    {"Loss", &kLossFrame, true, {2.4f, 1.92f}, 230, {0, 0}, {1.2f, 0.96f}},
    {"Gift", &kGiftFrame, false, {2, 2}, 230, {0, 50}, {1.2f, 0.96f}},
    {"Pause", &kPauseFrame, false, {2, 2}, 230, {0, 0}, {1.3f, 1.04f}},
};

class FrameRow : public FrameOfPopup, public ::testing::WithParamInterface<RowCase> {};

TEST_P(FrameRow, RootAndDimmerFollowTheFrameTable) {
  const RowCase& c = GetParam();
  FramePopup* popup = open(*c.row, *screen);
  ASSERT_NE(popup->popupRoot, nullptr);
  EXPECT_EQ(popup->popupRoot->parent(), popup);
  EXPECT_EQ(popup->popupRoot->localZOrder(), 2);
  EXPECT_EQ(popup->popupRoot->contentSize(), (eng::Size{768, 1024}));
  ASSERT_NE(popup->dimmerMenu, nullptr);
  EXPECT_EQ(popup->dimmerMenu->parent(), c.dimmerOnRoot ? static_cast<eng::Node*>(popup->popupRoot) : popup);
  if (c.dimmerOnRoot) {
    EXPECT_EQ(popup->popupRoot->children().front().get(), popup->dimmerMenu) << "the root's first child";
  }
  EXPECT_EQ(popup->dimmerItem->opacity(), c.dimmerOpacity);

  // A dimmer on the root is drawn at its final scale only once the root is at rest, so everything
  // below waits for the end of the entry animation; 0.5 s is 30 frames.
  h.runFor(0.5);
  EXPECT_EQ(popup->popupRoot->position(), c.restPosition);
  EXPECT_FLOAT_EQ(popup->popupRoot->scaleX(), c.restScale.x);
  EXPECT_FLOAT_EQ(popup->popupRoot->scaleY(), c.restScale.y);

  const eng::Affine drawn = popup->dimmerItem->nodeToWorld();
  EXPECT_FLOAT_EQ(static_cast<float>(drawn.a), c.dimmerDrawnScale.x);
  EXPECT_FLOAT_EQ(static_cast<float>(drawn.d), c.dimmerDrawnScale.y);
  const eng::Size image = popup->dimmerItem->contentSize();
  // Gift is the telling row: its root rests 50 units up, but its dimmer hangs on the popup and
  // must stay centred at y = 512.
  const eng::Vec2 centre = popup->dimmerItem->toDrawingSpace({image.width / 2, image.height / 2});
  EXPECT_NEAR(centre.x, 384, 1e-3);
  EXPECT_NEAR(centre.y, 512, 1e-3);
  // With the real picture the dimmer covers the whole window.
  const eng::Rect box = eng::transformRect({{0, 0}, image}, drawn);
  EXPECT_LE(box.minX(), 0);
  EXPECT_LE(box.minY(), 0);
  EXPECT_GE(box.maxX(), 768);
  EXPECT_GE(box.maxY(), 1024);
}

TEST_P(FrameRow, DimmerTakesEveryTouchSoNothingBeneathReacts) {
  open(*GetParam().row, *screen);
  h.runFor(1.0);
  // With input still locked the taps would be lost and the count would stay 0 whatever the dimmer
  // does.
  ASSERT_TRUE(h.runtime().input().isEnabled());
  tapEverywhere();
  EXPECT_EQ(screen->pressed, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FrameRow, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameOfPopup, ThemePickerRowHasNoDimmer) {
  FramePopup* popup = open(kThemePickerFrame, *screen);
  EXPECT_EQ(popup->dimmerMenu, nullptr);
  EXPECT_EQ(popup->dimmerItem, nullptr);
  EXPECT_EQ(popup->children().size(), 1u);
  EXPECT_FLOAT_EQ(popup->popupRoot->scaleY(), 1.04f);
}

TEST_F(FrameOfPopup, HowToPlayRootOvershootsThenRestsExactlyAtZero) {
  FramePopup* popup = open(kHowToPlayFrame, *screen);
  EXPECT_EQ(popup->popupRoot->position(), (eng::Vec2{0, 1200}));
  // The dimmer lies beneath the root and does not slide.
  EXPECT_EQ(popup->children().front().get(), popup->dimmerMenu);
  float lowest = 1200;
  // Runs 29 frames, one short of the slide's 0.5 s, so the overshoot below 0 is seen before the
  // 30th frame brings the root to exactly 0.
  for (int f = 1; f < 30; ++f) {
    h.step();
    lowest = std::min(lowest, popup->popupRoot->position().y);
  }
  EXPECT_LT(lowest, 0) << "back-out easing overshoots";
  h.step();
  EXPECT_EQ(popup->popupRoot->position(), (eng::Vec2{0, 0}));
  EXPECT_EQ(popup->popupRoot->runningActionCount(), 0);
  EXPECT_EQ(popup->dimmerMenu->position(), (eng::Vec2{384, 512}));
}

TEST_F(FrameOfPopup, PauseRootPopsInWhileItsDimmerShowsAtOnce) {
  FramePopup* popup = open(kPauseFrame, *screen);
  EXPECT_EQ(popup->popupRoot->scaleX(), 0);
  EXPECT_EQ(popup->popupRoot->scaleY(), 0);
  // The root is at scale 0 here; a dimmer placed on it would be drawn at 0 as well, so 2 shows
  // that it hangs on the popup itself.
  EXPECT_FLOAT_EQ(static_cast<float>(popup->dimmerItem->nodeToWorld().a), 2);
  h.runFor(0.1);
  EXPECT_FLOAT_EQ(popup->popupRoot->scaleX(), 1.5f);
  EXPECT_FLOAT_EQ(popup->popupRoot->scaleY(), 1.2f);
  h.runFor(0.1);
  EXPECT_FLOAT_EQ(popup->popupRoot->scaleX(), 1.3f);
  EXPECT_FLOAT_EQ(popup->popupRoot->scaleY(), 1.04f);
}

TEST_F(FrameOfPopup, BackKeyReachesEveryScreenWhoseHandlingIsOnTopmostFirst) {
  FramePopup* win = open(kWinFrame, *screen, kPopupZ, "win");
  open(kGiftFrame, *win, kTopPopupZ, "gift");
  h.runFor(2.0);
  h.key(eng::KeyCode::Back);
  h.step();
  EXPECT_EQ(keys, (std::vector<std::string>{"gift", "win", "screen"}));

  keys.clear();
  // Switching off the popup in the middle must neither silence the gift above it nor stop the key
  // from reaching the screen below.
  win->setBackKeyEnabled(false);
  h.key(eng::KeyCode::Back);
  h.step();
  EXPECT_EQ(keys, (std::vector<std::string>{"gift", "screen"}));
}

TEST_F(FrameOfPopup, ClosingRemovesThePopupWithItsTimersAndDimmer) {
  // Holds the popup past ClosePopup, which takes it off its parent; the checks after that still
  // read it.
  eng::RefPtr<FramePopup> popup = open(kGiftFrame, *screen);
  h.runFor(1.2);
  popup->ClosePopup();
  EXPECT_EQ(popup->parent(), nullptr);
  EXPECT_FALSE(popup->isScheduled<&ScreenLayer::KeyBackOn>());
  // Brings the total to 2.2 s, beyond the 2 s after which the back-key test finds handling on, so
  // a KeyBackOn timer that survived the closing would show.
  h.runFor(1.0);
  EXPECT_FALSE(popup->isBackKeyEnabled());
  h.tap({384, 512});
  h.step(2);
  EXPECT_EQ(screen->pressed, 1) << "the screen beneath takes touches again";
}

// The real popups over a running level: a tap on a free tile or on the settings button
// beneath the dimmer changes nothing.
struct OverPlayCase {
  const char* name;
  int level;
  // Null when Play(level) brings the popup up by itself, as level 6 does.
  void (*open)(PlayArea&);
};

void PrintTo(const OverPlayCase& c, std::ostream* os) { *os << c.name; }

class DimmerOverPlay : public test::PlayWorld, public ::testing::WithParamInterface<OverPlayCase> {};

TEST_P(DimmerOverPlay, TilesAndButtonsBeneathDoNotReact) {
  const OverPlayCase& c = GetParam();
  UnlockBoosters();
  SkipTutorial();
  // Takes back one unlock for the level 6 case, so it has to follow UnlockBoosters and come before
  // Play builds the level.
  if (c.level == 6) h.store().setBool(key::UndoUnLock, false);
  Play(c.level, false);
  Arrange({1, 2, 3});
  if (c.open) c.open(*area);
  ASSERT_NE(ChildOf<PopupLayer>(), nullptr);
  h.runFor(1.0);
  ASSERT_TRUE(h.runtime().input().isEnabled());
  // Drops the sounds of starting the level and opening the popup; whatever is logged from here on
  // comes from the taps.
  h.audio.calls.clear();

  TapTile(1);
  h.step(2);
  Press(area->settingsButton);
  h.step(2);
  Press(area->undoButton);
  // A press on the settings button builds its popup 0.2 s later, so the checks wait long enough
  // for a press that slipped through to show its result.
  h.runFor(0.5);
  EXPECT_TRUE(Tray().empty());
  EXPECT_NE(area->tileBox[1]->name(), kTileTaken);
  EXPECT_EQ(ChildOf<Setting_Screen>(), nullptr);
  EXPECT_TRUE(h.audio.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Popups, DimmerOverPlay,
                         ::testing::Values(OverPlayCase{"Win", 2, [](PlayArea& a) { a.CallLevelComplete(); }},
                                           OverPlayCase{"Loss", 2, [](PlayArea& a) { a.CallLevelFailed(); }},
                                           OverPlayCase{"HowToPlay", 6, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
