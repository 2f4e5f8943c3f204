/*
 * Tests the level selection: the button grid, the lock images, the opening scroll, the clamping of
 * a damaged stored value, and the ways out by level, back button and back key. The fixture writes
 * the highest open level to the store, builds the screen from it and captures log lines, while
 * taps are aimed at points computed from the buttons themselves. Outcomes are read from the global
 * SelectedPlayArea, the input switch, the audio calls and the layer on top of the stage. Many
 * checks count frames, at 60 to the second.
 */
#include "screens/level_screen.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/globals.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/stage/stage.hpp"
#include "play/play_area.hpp"
#include "screens/main_screen.hpp"
#include "tests/app/game_world.hpp"

namespace {

using eng::headless::AudioCall;

// Stores a copy of the text, because the view passed in need not outlive the call. count compares
// whole lines, mentions looks for a part of one.
struct LogLines final : eng::LogSink {
  void line(eng::LogLevel, std::string_view, std::string_view text) override { lines.emplace_back(text); }
  int count(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines) n += l == text;
    return n;
  }
  bool mentions(std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

constexpr const char* kClicked = "Button clicked ENDED";
// Centre of the back button's box: (12 + 96) / 2 = 54 and (936 + 1020) / 2 = 978.
constexpr eng::Vec2 kBackButton{54, 978};

class LevelSelection : public test::GameWorld {
 protected:
  LevelSelection() {
    Scale_XY = 0.8f;
    eng::setLogSink(&log);
  }
  // The sink is a member of this fixture, so the logger must drop its pointer before that member
  // is destroyed.
  ~LevelSelection() override { eng::setLogSink(nullptr); }
  // Runs a new level selection for the stored highest level (none: key absent).
  LevelScreen* open(std::optional<int> levelOpen, double wait = 1.0) {
    if (levelOpen) h.store().setInt(key::LevelOpen, *levelOpen);
    h.stage().runWithScene(LevelScreen::createScene());
    screen = dynamic_cast<LevelScreen*>(top());
    // The default of 1.0 s takes the screen to the point where its input is on; a wait of 0 leaves
    // it as built, for checks on the initial layout.
    h.runFor(wait);
    return screen;
  }
  // During a fade the running scene is already the incoming one, so this returns the new screen
  // while the fade is still going on.
  eng::Node* top() { return h.stage().runningScene()->children().front().get(); }
  // Where the player sees the centre of level button n.
  eng::Vec2 centreOf(int n) {
    // Uses the button's own transform, so the result includes the list's current scroll offset and
    // has to be taken again once the list has moved.
    const eng::ImageButton* b = screen->levelButton[n];
    return b->toDrawingSpace({b->contentSize().width / 2, b->contentSize().height / 2});
  }
  // Press and release fall into separate frames. The frame of the release is the one called P in
  // the tests below.
  void touch(eng::Vec2 down, eng::Vec2 up) {
    h.touchDown(down);
    h.step();
    h.touchUp(up);
    h.step();
  }
  int tapSounds() {
    int n = 0;
    for (const AudioCall& c : h.audio.calls) n += c.kind == AudioCall::Kind::Effect && c.file == "tap button.mp3";
    return n;
  }
  bool inputOn() { return h.runtime().input().isEnabled(); }

  LogLines log;
  LevelScreen* screen = nullptr;
};

struct GridCase {
  const char* name;
  int width, height;  // 0: the real images
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class LevelGrid : public LevelSelection, public ::testing::WithParamInterface<GridCase> {};

TEST_P(LevelGrid, FourColumnsThirtyRowsFromTheFirstButtonsSizeTruncated) {
  const GridCase& c = GetParam();
  // The images have to be replaced before open, since the screen takes its grid measures from the
  // first button while it is built.
  if (c.width) {
    for (const char* image : {"QX_LS_Selected.png", "QX_LS_UnLock.png", "QX_LS_Lock.png"})
      h.assets.overrideImage(image, {c.width, c.height});
  }
  open(1, 0);
  const eng::Size size = screen->levelButton[1]->contentSize();
  const int w = static_cast<int>(size.width), hgt = static_cast<int>(size.height);
  if (!c.width) {
    ASSERT_EQ(size, (eng::Size{114, 140}));
  }
  // The content is 40 rows high although 120 levels in 4 columns fill only 30; with the real
  // images that makes 40 * 140 = 5600.
  EXPECT_EQ(screen->rowCount, 40);
  EXPECT_EQ(screen->scrollView->innerSize(), (eng::Size{768, 40.0f * hgt}));
  for (int n = 1; n <= 120; ++n) {
    const int column = (n - 1) % 4, row = (n - 1) / 4;
    // Level 6 is in column 1, row 1. With 114 x 140 images it sits at 57 + 184 = 241 and 5600 - 70
    // - 180 = 5350; with 115 x 141 at 57 + 185 = 242 and 5640 - 70 - 181 = 5389. Half of 115
    // truncates to 57, so the first column does not move.
    const eng::Vec2 expected{static_cast<float>(w / 2 + column * (w + 70)),
                             static_cast<float>(40 * hgt - 70 - row * (hgt + 40))};
    ASSERT_EQ(screen->levelButton[n]->position(), expected) << "level " << n;
  }
  EXPECT_EQ(screen->numberLabel[7]->position(), (eng::Vec2{57, 51}));
  // Before the first frame the list shows its top row: level 1 just below the view's top.
  EXPECT_EQ(centreOf(1), (eng::Vec2{62.0f + w / 2, 86 + 750 - 70}));
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelGrid,
                         ::testing::Values(GridCase{"RealImages", 0, 0}, GridCase{"OddSize", 115, 141}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LockCase {
  int levelOpen;
  int selected;  // 0: none
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << "LevelOpen " << c.levelOpen; }

class LevelLocks : public LevelSelection, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LevelLocks, SelectedAtTheHighestOpenBelowLockedAbove) {
  const LockCase& c = GetParam();
  open(c.levelOpen, 0);
  // From here on the name open means this counter and hides the fixture's method.
  int selected = 0, open = 0, locked = 0;
  for (int n = 1; n <= 120; ++n) {
    const std::string& image = screen->levelButton[n]->image();
    const eng::backend::TextStyle& style = screen->numberLabel[n]->style();
    EXPECT_EQ(screen->numberLabel[n]->text(), std::to_string(n));
    EXPECT_TRUE(style.bold);
    EXPECT_EQ(style.outlineWidth, 3);
    EXPECT_EQ(style.size, 55);
    EXPECT_EQ(screen->levelButton[n]->tag(), n);
    if (image == "QX_LS_Selected.png") {
      ++selected;
      EXPECT_EQ(n, c.selected);
      EXPECT_EQ(style.outlineColor, (eng::Color4B{0, 110, 20, 255}));
    } else if (image == "QX_LS_UnLock.png") {
      ++open;
      EXPECT_LT(n, c.levelOpen);
      EXPECT_EQ(style.outlineColor, (eng::Color4B{66, 84, 89, 255}));
    } else {
      ++locked;
      EXPECT_EQ(image, "QX_LS_Lock.png");
      EXPECT_GT(n, c.levelOpen);
      EXPECT_EQ(style.outlineColor, (eng::Color4B{0, 95, 108, 255}));
    }
  }
  // LevelOpen 121 means that all 120 levels are open: no button is the selected one and none is
  // locked.
  EXPECT_EQ(selected, c.selected ? 1 : 0);
  EXPECT_EQ(open, c.levelOpen - 1);
  EXPECT_EQ(locked, 120 - open - selected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelLocks,
                         ::testing::Values(LockCase{1, 1}, LockCase{2, 2}, LockCase{120, 120}, LockCase{121, 0}),
                         [](const auto& info) { return "LevelOpen" + std::to_string(info.param.levelOpen); });

struct ScrollCase {
  int levelOpen;
  std::optional<int> percent;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << "LevelOpen " << c.levelOpen; }

class InitialScroll : public LevelSelection, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(InitialScroll, GlidesInOneSecondToTheRowOfTheHighestLevel) {
  const ScrollCase& c = GetParam();
  EXPECT_EQ(InitialScrollPercent(c.levelOpen), c.percent);
  open(c.levelOpen, 0);
  const float bottom = 750 - 5600;  // content's lower-left corner at percent 0
  EXPECT_EQ(screen->scrollView->content().position().y, bottom);
  h.runFor(0.5);
  // An empty optional compares less than any number, so the case without a scroll skips this check
  // just as 0 percent does.
  if (c.percent > 0) {
    EXPECT_GT(screen->scrollView->content().position().y, bottom);
  }
  h.runFor(0.5);
  // At 97 percent the content ends at -4850 * 0.03 = -145.5, at 100 percent at 0. Without a
  // percentage it must stay where it started, at -4850.
  const float target = bottom * (1 - c.percent.value_or(0) / 100.0f);
  EXPECT_NEAR(screen->scrollView->content().position().y, target, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, InitialScroll,
                         ::testing::Values(ScrollCase{4, 0}, ScrollCase{5, 3}, ScrollCase{108, 97},
                                           ScrollCase{109, 100}, ScrollCase{120, 100}, ScrollCase{121, std::nullopt}),
                         [](const auto& info) { return "LevelOpen" + std::to_string(info.param.levelOpen); });

TEST(InitialScrollTable, LevelZeroOrBelowGivesTheTop) {
  EXPECT_EQ(InitialScrollPercent(0), 0);
  EXPECT_EQ(InitialScrollPercent(-3), 0);
  EXPECT_EQ(InitialScrollPercent(122), std::nullopt);
}

// A stored "LevelOpen" outside 1 to 121 is clamped into that range, with a log line.
struct StoredCase {
  const char* name;
  std::optional<int> stored;
  int usable;
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class DamagedLevelOpen : public LevelSelection, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(DamagedLevelOpen, IsClampedSoTheFirstLevelsStayPlayable) {
  const StoredCase& c = GetParam();
  open(c.stored);
  EXPECT_EQ(screen->levelOpen, c.usable);
  EXPECT_TRUE(log.mentions("LevelOpen"));
  EXPECT_EQ(screen->levelButton[1]->image(), c.usable == 1 ? "QX_LS_Selected.png" : "QX_LS_UnLock.png");
  EXPECT_EQ(screen->levelButton[2]->image(), c.usable == 1 ? "QX_LS_Lock.png" : "QX_LS_UnLock.png");
  // Both clamped values leave the list at its top: 1 scrolls to 0 percent and 121 does not scroll
  // at all. Level 1 is therefore in view for the touch below.
  EXPECT_NEAR(screen->scrollView->percent(), 0, 1e-3);
  SelectedPlayArea = 0;
  touch(centreOf(1), centreOf(1));
  EXPECT_EQ(SelectedPlayArea, 1);
  EXPECT_FALSE(inputOn());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedLevelOpen,
                         ::testing::Values(StoredCase{"Absent", std::nullopt, 1}, StoredCase{"Zero", 0, 1},
                                           StoredCase{"Negative", -7, 1}, StoredCase{"JustAbove", 122, 121},
                                           StoredCase{"Huge", 2147483647, 121}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSelection, StoredValuesInRangeAreTakenAsTheyAre) {
  EXPECT_EQ(UsableLevelOpen(1), 1);
  EXPECT_EQ(UsableLevelOpen(121), 121);
  // No screen is opened here; the fixture serves for its log sink, which shows that the two limits
  // themselves pass without a message.
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(LevelSelection, LockedPressWritesTheLogLineOnlyThenAnOpenOneStarts) {
  open(1);
  SelectedPlayArea = 0;
  touch(centreOf(2), centreOf(2));
  // The click line is written before the lock matters, so it counts presses that reached a button,
  // whether or not a level starts.
  EXPECT_EQ(log.count(kClicked), 1);
  EXPECT_EQ(tapSounds(), 0);
  EXPECT_EQ(screen->levelButton[2]->runningActionCount(), 0);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(SelectedPlayArea, 0);

  touch(centreOf(1), centreOf(1));  // frame P
  EXPECT_EQ(log.count(kClicked), 2);
  EXPECT_EQ(tapSounds(), 1);
  EXPECT_EQ(SelectedPlayArea, 1);
  EXPECT_FALSE(inputOn());
  EXPECT_FALSE(screen->isBackKeyEnabled());
  touch(centreOf(1), centreOf(1));  // lost: input is off
  // The lost touch took two frames, and nine more make P + 11. Counting P itself that is 12
  // frames, or 0.2 s at 60 frames a second.
  h.step(9);                        // P + 11: 0.2 s after the press
  EXPECT_TRUE(h.stage().inTransition());
  EXPECT_NE(dynamic_cast<PlayArea*>(top()), nullptr);
  EXPECT_EQ(log.count(kClicked), 2);
  h.runFor(0.5);
  EXPECT_FALSE(h.stage().inTransition());
  EXPECT_EQ(tapSounds(), 1);
}

TEST_F(LevelSelection, InputStaysOffThroughALeavingPressAlsoAfterAFadeIn) {
  // Come in through the 0.5 s fade: input is back at its end, while the screen's own
  // Touch_Enable is still pending for 1.0 s; it must not reopen input during the press.
  h.store().setInt(key::LevelOpen, 3);  // the list starts at its top and stays there
  h.stage().runWithScene(eng::Scene::create());
  h.stage().replaceSceneWithFade(LevelScreen::createScene(), 0.5);
  h.step();
  screen = dynamic_cast<LevelScreen*>(top());
  ASSERT_NE(screen, nullptr);
  h.step(50);  // 0.83 s: the press animation runs past 1.0 s
  ASSERT_TRUE(inputOn());
  // The release comes at roughly 0.87 s, so its 0.2 s animation ends near 1.07 s, with the pending
  // enable at 1.0 s falling inside it.
  touch(centreOf(2), centreOf(2));
  ASSERT_EQ(SelectedPlayArea, 2);
  // Each pass spends two frames tapping another open level. If one of these taps got through,
  // SelectedPlayArea would become 3 and a second tap sound would be counted.
  while (!h.stage().inTransition()) {
    ASSERT_FALSE(inputOn());
    touch(centreOf(3), centreOf(3));
  }
  h.runFor(1.0);
  EXPECT_EQ(SelectedPlayArea, 2);
  EXPECT_EQ(tapSounds(), 1);
  // A further press that slipped through could leave a second scene change queued behind the
  // first.
  EXPECT_FALSE(h.stage().hasPendingOperation());
  EXPECT_NE(dynamic_cast<PlayArea*>(top()), nullptr);
}

struct DragCase {
  const char* name;
  float travel;
  bool starts;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class ListDrag : public LevelSelection, public ::testing::WithParamInterface<DragCase> {};

TEST_P(ListDrag, PressThatTurnsIntoADragStartsNoLevel) {
  // With 121 every level is open and the list stays at its top, so level 6 is in view and only the
  // drag can keep it from starting.
  open(121);
  SelectedPlayArea = 0;
  const eng::Vec2 start = centreOf(6);
  const float contentY = screen->scrollView->content().position().y;
  h.touchDown(start);
  h.step();
  float furthest = contentY;
  // The finger moves 2 units a frame: three moves for a travel of 6, thirty for 60.
  for (float d = 2; d <= GetParam().travel; d += 2) {
    h.touchMove({start.x, start.y + d});
    h.step();
    // The highest position is kept because the list may follow the finger back down before the
    // release.
    furthest = std::max(furthest, screen->scrollView->content().position().y);
  }
  h.touchMove(start);
  h.step();
  h.touchUp(start);  // released on the button it began on
  h.step();
  EXPECT_EQ(SelectedPlayArea, GetParam().starts ? 6 : 0);
  EXPECT_EQ(log.count(kClicked), GetParam().starts ? 1 : 0);
  EXPECT_EQ(tapSounds(), GetParam().starts ? 1 : 0);
  EXPECT_EQ(furthest > contentY, !GetParam().starts);  // the drag scrolled the list
}

INSTANTIATE_TEST_SUITE_P(Cases, ListDrag,
                         ::testing::Values(DragCase{"WiggleBelowTheThreshold", 6, true},
                                           DragCase{"DragThroughTheList", 60, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BackTouchCase {
  const char* name;
  eng::Vec2 down, up;
  bool goesBack;
};

void PrintTo(const BackTouchCase& c, std::ostream* os) { *os << c.name; }

class BackButton : public LevelSelection, public ::testing::WithParamInterface<BackTouchCase> {};

TEST_P(BackButton, OnlyTheEndPointCountsAndTheListKeepsItsTouches) {
  const BackTouchCase& c = GetParam();
  open(121);
  touch(c.down, c.up);
  EXPECT_EQ(tapSounds(), c.goesBack ? 1 : 0);
  EXPECT_EQ(inputOn(), !c.goesBack);
  // Longer than the 0.2 s press animation but shorter than that plus the 0.5 s fade, so the main
  // screen is seen while it is still fading in.
  h.runFor(0.3);
  EXPECT_EQ(dynamic_cast<MainScreen*>(top()) != nullptr, c.goesBack);
  EXPECT_EQ(log.count(kClicked), 0);
}

// The scaled box starts at y 936, but an unscaled height of 105 would reach down to 925.5, so a
// touch at 933 tells the two apart. The list touch at y 500 lies in the gap between the second
// row, which ends at 516, and the third, which begins at 476, so no level button is involved.
INSTANTIATE_TEST_SUITE_P(Cases, BackButton,
                         // The back button's box: 84 x (105 x 0.8), x 12 to 96, y 936 to 1020.
                         ::testing::Values(BackTouchCase{"Tap", kBackButton, kBackButton, true},
                                           BackTouchCase{"BeganOnTitleEndedOnBack", {384, 971}, kBackButton, true},
                                           BackTouchCase{"BeganOnBackEndedBeside", kBackButton, {140, 978}, false},
                                           BackTouchCase{"BeganInTheListEndedOnBack", {300, 500}, kBackButton, false},
                                           BackTouchCase{"BelowTheScaledBox", {54, 933}, {54, 933}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSelection, BackKeyLeavesAtOnceTheBackButtonAfterItsAnimationAndAFade) {
  open(1, 0.5);
  h.key(eng::KeyCode::Back);  // input is still off
  h.step();
  ASSERT_EQ(top(), screen);

  h.runFor(0.5);
  h.key(eng::KeyCode::Back);
  h.step();
  EXPECT_NE(dynamic_cast<MainScreen*>(top()), nullptr);
  EXPECT_FALSE(h.stage().inTransition());
  EXPECT_EQ(tapSounds(), 0);

  // The same way out through the back button: tap sound, 0.2 s, then a 0.5 s fade.
  h.stage().replaceScene(LevelScreen::createScene());
  h.step();
  // The earlier pointer belongs to the screen that was left, so it is fetched again once the
  // replacement has taken place in the step above.
  screen = dynamic_cast<LevelScreen*>(top());
  ASSERT_NE(screen, nullptr);
  h.runFor(1.0);
  touch(kBackButton, kBackButton);  // frame P
  EXPECT_EQ(tapSounds(), 1);
  // Ten frames after P the animation has one frame to go, so the old screen is still on top; the
  // next step starts the fade.
  h.step(10);
  EXPECT_EQ(top(), screen);
  h.step();
  EXPECT_TRUE(h.stage().inTransition());
  EXPECT_NE(dynamic_cast<MainScreen*>(top()), nullptr);
  // 30 frames are the 0.5 s of the fade.
  h.step(30);
  EXPECT_FALSE(h.stage().inTransition());
}

}  // namespace
