// The gift popup over a running level: opened from the play area's gift button (a video opens
// the gift) and from the win popup's Claim (open at once), the claim's timeline and where it
// leads, and a claim flag left set by a claim that never finished.
#include "screens/reward_screen.hpp"

#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/globals.hpp"
#include "app/obj_class.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/stage/stage.hpp"
#include "screens/level_complete.hpp"
#include "screens/level_screen.hpp"
#include "tests/play/play_world.hpp"

namespace {

using test::Frames;

// The values a test scripts as the random draw; the popup is expected to show the same number as
// its rewardType.
constexpr int kUndo = 1, kShuffle = 2, kHint = 3;

// Where a point of the gift popup's root is drawn: the root is raised 50 units and scaled
// (1.2, 1.2 x 0.8) about the window centre.
eng::Vec2 OnRoot(eng::Vec2 p) { return {384 + 1.2f * (p.x - 384), 512 + 0.96f * (p.y - 512) + 50}; }

// Goes through the node's own transform, so a tap aimed here hits the button even though the
// popup's root is raised and scaled.
eng::Vec2 DrawnCentre(const eng::Node& n) {
  return n.toDrawingSpace({n.contentSize().width / 2, n.contentSize().height / 2});
}

// Looks at direct children only and returns the first match in child order, or null.
template <class T>
T* ChildIn(const eng::Node& parent) {
  for (const auto& child : parent.children())
    if (auto* c = dynamic_cast<T*>(child.get())) return c;
  return nullptr;
}

class Gift : public test::PlayWorld {
 protected:
  Gift() {
    // The host's video call only counts here and never reports a reward by itself; a test that
    // wants the gift opened calls AfterWatchAdsReward2.
    h.host.define(AppActivityClassName, "showReward", "()V", [this] { ++videos; });
  }

  // Steps until a gift popup is a child of the parent; returns it after the first frame
  // that shows it.
  RewardScreen* WaitForGift(const eng::Node& parent) {
    // Gives up after 60 frames, one second, and then returns null, so callers assert on the result
    // before using it.
    for (int f = 0; f < 60 && !ChildIn<RewardScreen>(parent); ++f) h.step();
    return ChildIn<RewardScreen>(parent);
  }

  // The play area's gift button, pressed once input is back.
  RewardScreen* OpenFromPlay(int type) {
    h.entropy.rangeScript = {type};
    Press(area->giftButton);
    return WaitForGift(*area);
  }

  // Wins the level on a board of three tiles and presses the win popup's Claim.
  RewardScreen* OpenFromWin(int level, int type) {
    Play(level);
    // Three tiles of one kind: taking them all forms a triple and empties the board, which wins
    // the level.
    Arrange({1, 1, 1});
    for (int i = 1; i <= 3; ++i) TapTile(i);
    for (int f = 0; f < Frames(2.0) && !ChildOf<LevelComplete>(); ++f) h.step();
    win = ChildOf<LevelComplete>();
    // ASSERT macros work only in functions returning void, so the helper hands a null to the test,
    // which asserts on it.
    if (!win) return nullptr;
    h.runFor(1.0);
    // Scripted after the level and the win popup are built, right before the press that leads to
    // the draw, so earlier draws do not meet this value.
    h.entropy.rangeScript = {type};
    h.tap(DrawnCentre(*win->claimButton));
    return WaitForGift(*win);
  }

  // Presses Watch once input is back and lets the host report the reward.
  void WatchAndReward(RewardScreen& gift) {
    // Waits out the input lock that follows the opening; a tap sent sooner would be lost.
    h.runFor(1.0);
    h.tap(DrawnCentre(*gift.watchButton));
    h.step();
    // Plays the host's part. The popup's reaction is read one frame later, hence the step after
    // it.
    AfterWatchAdsReward2();
    h.step();
  }

  // The press on Claim: its action runs in the frame this steps.
  void PressClaim(RewardScreen& gift) {
    h.tap(DrawnCentre(*gift.claimButton));
    h.step();
  }

  // Where the image is drawn in the last frame, if it is drawn with a size.
  std::optional<eng::Vec2> Drawn(std::string_view image) {
    for (const auto& item : h.stage().lastFrame().items) {
      if (item.kind != eng::backend::DrawItem::Kind::Image || item.source != image) continue;
      // Corners 0 and 2 of the quad lie opposite each other, so their difference is the drawn size
      // and their mean the centre.
      const eng::Vec2 a = item.quad[0], c = item.quad[2];
      // A node at scale 0 can still be in the frame's list; anything thinner than half a unit
      // counts as not drawn.
      if (std::abs(c.x - a.x) < 0.5f || std::abs(c.y - a.y) < 0.5f) continue;
      return eng::Vec2{(a.x + c.x) / 2, (a.y + c.y) / 2};
    }
    return std::nullopt;
  }

  // Keeps the counter writes and the flushes in their logged order, so a comparison with
  // {"TotalUndo=4", "flush"} also proves that the flush came after the write.
  std::vector<std::string> CounterWrites() const {
    std::vector<std::string> writes;
    for (const auto& w : storeLog)
      if (w.rfind("Total", 0) == 0 || w == "flush") writes.push_back(w);
    return writes;
  }

  // Asks the running scene, not the fixture: after a scene change area still points to the old
  // play area until a test sets it anew.
  template <class T>
  T* RunningLayer() {
    return ChildIn<T>(*h.stage().runningScene());
  }

  LevelComplete* win = nullptr;
  // Videos asked for, not rewards received.
  int videos = 0;
};

struct Shown {
  const char* image;
  // In the coordinates of the popup's root; OnRoot turns it into the place on screen.
  eng::Vec2 rootPoint;
};

struct FirstFrameCase {
  const char* name;
  bool fromWin;
  std::vector<Shown> shown;
  std::vector<const char*> notShown;
  int storedShuffle;  // the drawn booster's stored count on that frame
};

void PrintTo(const FirstFrameCase& c, std::ostream* os) { *os << c.name; }

class FirstFrame : public Gift, public ::testing::WithParamInterface<FirstFrameCase> {};

TEST_P(FirstFrame, ShowsTheClosedOrTheOpenGift) {
  const FirstFrameCase& c = GetParam();
  RewardScreen* gift = nullptr;
  if (c.fromWin) {
    gift = OpenFromWin(10, kShuffle);
  } else {
    Play(2);
    gift = OpenFromPlay(kShuffle);
  }
  ASSERT_NE(gift, nullptr);
  EXPECT_EQ(gift->localZOrder(), c.fromWin ? 10000 : 1000);
  // Claim on the win popup sets the flag for the gift it opens, and the flag stays set while that
  // gift is showing.
  EXPECT_EQ(RewardGet, c.fromWin);
  for (const Shown& s : c.shown) {
    const std::optional<eng::Vec2> at = Drawn(s.image);
    ASSERT_TRUE(at) << s.image << " is not drawn";
    // For the gift box at (397, 566): x = 384 + 1.2 x 13 = 399.6 and y = 512 + 0.96 x 54 + 50 =
    // 613.84.
    EXPECT_NEAR(at->x, OnRoot(s.rootPoint).x, 1e-3) << s.image;
    EXPECT_NEAR(at->y, OnRoot(s.rootPoint).y, 1e-3) << s.image;
  }
  for (const char* image : c.notShown) EXPECT_FALSE(Drawn(image)) << image << " is drawn";
  // Counts start at 3. A gift from the win popup is stored as soon as it opens, 3 + 1 = 4, while
  // the panel still reads 3; from play nothing is stored before the video.
  EXPECT_EQ(h.store().getInt(key::TotalShuffle), c.storedShuffle);
  EXPECT_EQ(gift->countLabel->text(), "3") << "the panel shows the count from before the gift";
  EXPECT_EQ(videos, 0) << "no video is asked for by building the popup";
}

// Watch and Close are absent from the first frame even when opened from play, since neither has a
// drawn size yet; Close, for one, grows only after two seconds.
INSTANTIATE_TEST_SUITE_P(
    Openers, FirstFrame,
    ::testing::Values(FirstFrameCase{"FromPlay",
                                     false,
                                     {{"RS_GiftBox_1.png", {397, 566}},
                                      {"RS_Ray.png", {365, 590}},
                                      {"RS_Text_1.png", {392, 854}},
                                      {"PA_Panel.png", {600, 950}},
                                      {"PA_Panel_Icon_2.png", {600, 950}}},
                                     {"RS_GiftBox_2.png", "RS_Text_2.png", "RS_Text_3.png", "RS_WatchAds_2.png",
                                      "RS_Close.png", "RS_Claim.png", "LF_loading.png"},
                                     3},
                      FirstFrameCase{"FromWinPopup",
                                     true,
                                     {{"RS_GiftBox_2.png", {397, 566}},
                                      {"RS_Text_3.png", {388, 351}},
                                      {"RS_Claim.png", {387, 249}},
                                      {"RS_Text_1.png", {392, 854}},
                                      {"PA_Panel_Icon_2.png", {600, 950}}},
                                     {"RS_GiftBox_1.png", "RS_WatchAds_2.png", "RS_Close.png", "LF_loading.png"},
                                     4}),
    [](const auto& info) { return std::string(info.param.name); });

struct TypeCase {
  const char* name;
  int rewardType;
  const char* watchImage;
  const char* panelIcon;
  const char* rewardText;
  // Spelled out here and compared with the key constants, so renaming a stored key, which would
  // orphan saved counts, fails these cases.
  const char* storedKey;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class GiftTypes : public Gift, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(GiftTypes, VideoOpensTheGiftAndStoresTheRaisedCounterAtOnce) {
  const TypeCase& c = GetParam();
  Play(2);
  RewardScreen* gift = OpenFromPlay(c.rewardType);
  ASSERT_NE(gift, nullptr);
  EXPECT_EQ(gift->rewardType, c.rewardType);
  EXPECT_EQ(gift->watchButton->image(), c.watchImage);
  EXPECT_EQ(gift->boosterIcon->image(), c.panelIcon);

  h.runFor(1.0);
  h.tap(DrawnCentre(*gift->watchButton));
  h.step();
  ASSERT_EQ(videos, 1);
  EXPECT_TRUE(gift->loadingMenu->isVisible());
  // The same spot again while the video is pending: the tap has to end in the overlay and must not
  // ask for a second video.
  h.tap(DrawnCentre(*gift->watchButton));
  h.step();
  EXPECT_EQ(videos, 1) << "the loading overlay lies over Watch";
  EXPECT_TRUE(CounterWrites().empty()) << "nothing is given before the reward";

  AfterWatchAdsReward2();
  h.step();
  EXPECT_FALSE(gift->loadingMenu->isVisible());
  EXPECT_EQ(gift->giftBox->image(), "RS_GiftBox_2.png");
  EXPECT_TRUE(gift->rewardText->isVisible());
  EXPECT_EQ(gift->rewardText->image(), c.rewardText);
  // Booster and flush come with the reward, not with Claim, so a player who leaves before claiming
  // keeps it. The label follows only when Claim's flight lands.
  EXPECT_EQ(CounterWrites(), (std::vector<std::string>{std::string(c.storedKey) + "=4", "flush"}));
  for (const char* k : {key::TotalUndo, key::TotalShuffle, key::TotalHint})
    EXPECT_EQ(h.store().getInt(k), std::string_view(k) == c.storedKey ? 4 : 3) << k;
  EXPECT_EQ(gift->countLabel->text(), "3");
  EXPECT_FLOAT_EQ(gift->watchButton->scaleX(), 0);
  EXPECT_FLOAT_EQ(gift->closeButton->scaleX(), 0);
  EXPECT_FLOAT_EQ(gift->claimButton->scaleX(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, GiftTypes,
                         ::testing::Values(TypeCase{"Undo", kUndo, "RS_WatchAds_1.png", "PA_Panel_Icon_1.png",
                                                    "RS_Text_2.png", "TotalUndo"},
                                           TypeCase{"Shuffle", kShuffle, "RS_WatchAds_2.png", "PA_Panel_Icon_2.png",
                                                    "RS_Text_3.png", "TotalShuffle"},
                                           TypeCase{"Hint", kHint, "RS_WatchAds_3.png", "PA_Panel_Icon_3.png",
                                                    "RS_Text_4.png", "TotalHint"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A counter at the top of its range (a hand-edited store) stays there: no wrap to a negative
// count, and the other counters are untouched.
TEST_P(GiftTypes, GiftOnACounterAtItsMaximumKeepsTheMaximum) {
  const TypeCase& c = GetParam();
  h.store().setInt(c.storedKey, INT_MAX);
  Play(2);
  // Drops what the setup logged, so the setInt above cannot be taken for the gift's own write.
  storeLog.clear();
  RewardScreen* gift = OpenFromPlay(c.rewardType);
  ASSERT_NE(gift, nullptr);
  WatchAndReward(*gift);
  // Adding 1 to INT_MAX would overflow a signed int, which C++ leaves undefined; the gift writes
  // the same maximum again and still flushes.
  EXPECT_EQ(CounterWrites(), (std::vector<std::string>{std::string(c.storedKey) + "=2147483647", "flush"}));
  for (const char* k : {key::TotalUndo, key::TotalShuffle, key::TotalHint})
    EXPECT_EQ(h.store().getInt(k), std::string_view(k) == c.storedKey ? INT_MAX : 3) << k;
  // The running game's own counter has to stop at the maximum too, not just the stored one.
  EXPECT_EQ(c.rewardType == kUndo ? TotalUndo : c.rewardType == kShuffle ? TotalShuffle : TotalHint, INT_MAX);
  PressClaim(*gift);
  // After the flight has landed at 1.0 s, which updates the label, but before the popup closes at
  // 1.5 s, so the plain pointer is still good.
  h.runFor(1.2);
  EXPECT_EQ(gift->countLabel->text(), "2147483647");
}

class ClaimTimeline : public Gift, public ::testing::WithParamInterface<bool> {};

// Claim at time 0 (the end of the frame before the one that runs it): input comes back at
// 0.9 s, the reward text lands on the panel at 1.0 s and the new count shows, and at 1.5 s
// the popup closes over play or the next level replaces the scene.
TEST_P(ClaimTimeline, InputAtPointNineFlightOneSecondThenHalfASecond) {
  const bool fromWin = GetParam();
  RewardScreen* gift = nullptr;
  if (fromWin) {
    gift = OpenFromWin(10, kHint);
    ASSERT_NE(gift, nullptr);
    // This gift is open from the start, so there is no video to watch, only the input lock to wait
    // out.
    h.runFor(1.0);
  } else {
    Play(2);
    gift = OpenFromPlay(kHint);
    ASSERT_NE(gift, nullptr);
    WatchAndReward(*gift);
  }
  // The popup leaves the scene at 1.5 s, and its parent is read after that.
  eng::RefPtr<RewardScreen> keep(gift);
  PlayArea* play = area;
  ASSERT_TRUE(h.runtime().input().isEnabled());
  const std::size_t writesBefore = CounterWrites().size();

  PressClaim(*gift);
  // PressClaim has already stepped the frame that runs the action, so time 0 is one frame back.
  // Each stepTo counts from this base, not from the previous stop: 0.9 s is frame 54, and 0.9 -
  // 1/60 is frame 53, the last one with input off.
  const long base = static_cast<long>(Frame()) - 1;
  auto stepTo = [&](double seconds) {
    while (static_cast<long>(Frame()) - base < Frames(seconds)) h.step();
  };
  EXPECT_FALSE(h.runtime().input().isEnabled());
  stepTo(0.9 - 1.0 / 60);
  EXPECT_FALSE(h.runtime().input().isEnabled());
  stepTo(0.9);
  EXPECT_TRUE(h.runtime().input().isEnabled());
  stepTo(1.0 - 1.0 / 60);
  EXPECT_TRUE(gift->rewardText->isVisible());
  EXPECT_EQ(gift->countLabel->text(), "3");
  stepTo(1.0);
  EXPECT_FALSE(gift->rewardText->isVisible());
  // The flight ends on the booster panel, whose place on the root FirstFrame checks as (600, 950).
  EXPECT_EQ(gift->rewardText->position(), (eng::Vec2{600, 950}));
  EXPECT_EQ(gift->countLabel->text(), "4");
  stepTo(1.5 - 1.0 / 60);
  EXPECT_NE(gift->parent(), nullptr);
  EXPECT_EQ(RunningLayer<PlayArea>(), play);
  stepTo(1.5);
  if (fromWin) {
    ASSERT_NE(RunningLayer<PlayArea>(), nullptr);
    EXPECT_NE(RunningLayer<PlayArea>(), play) << "a new play area of the next level";
    EXPECT_EQ(SelectedPlayArea, 11);
    EXPECT_FALSE(h.runtime().input().isEnabled()) << "the new level gates input itself";
  } else {
    EXPECT_EQ(gift->parent(), nullptr);
    EXPECT_EQ(RunningLayer<PlayArea>(), play) << "play goes on";
    EXPECT_EQ(SelectedPlayArea, 2);
    EXPECT_TRUE(h.runtime().input().isEnabled());
  }
  EXPECT_FALSE(RewardGet);
  EXPECT_EQ(CounterWrites().size(), writesBefore) << "Claim gives nothing more";
}

INSTANTIATE_TEST_SUITE_P(Openers, ClaimTimeline, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "FromWinPopup" : "FromPlay"); });

struct LeadsCase {
  int levelWon;
  bool toLevelSelection;
  // The level selected after the claim, one above the level won even past the end: winning 120
  // gives 121, which has no level to play, so the level selection opens.
  int currentLevel;
};

class ClaimLeads : public Gift, public ::testing::WithParamInterface<LeadsCase> {};

TEST_P(ClaimLeads, ToTheNextLevelOrPastTheLastToTheLevelSelection) {
  const LeadsCase& c = GetParam();
  h.store().setInt(key::LevelOpen, c.levelWon);
  RewardScreen* gift = OpenFromWin(c.levelWon, kUndo);
  ASSERT_NE(gift, nullptr);
  h.runFor(1.0);
  PressClaim(*gift);
  h.runFor(1.5);
  EXPECT_EQ(SelectedPlayArea, c.currentLevel);
  // Exactly one of the two layers may be running, so both are checked against the same flag.
  EXPECT_EQ(RunningLayer<LevelScreen>() != nullptr, c.toLevelSelection);
  EXPECT_EQ(RunningLayer<PlayArea>() != nullptr, !c.toLevelSelection);
  EXPECT_FALSE(RewardGet);
}

INSTANTIATE_TEST_SUITE_P(Levels, ClaimLeads, ::testing::Values(LeadsCase{110, false, 111}, LeadsCase{120, true, 121}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.levelWon); });

TEST_F(Gift, CloseGrowsAfterTwoSecondsAndLeavesWithoutAGift) {
  Play(2);
  RewardScreen* gift = OpenFromPlay(kUndo);
  ASSERT_NE(gift, nullptr);
  eng::RefPtr<RewardScreen> keep(gift);
  // Brackets the two-second delay: nothing at 1.9 s, full size at 2.1 s.
  h.runFor(1.9);
  EXPECT_FLOAT_EQ(gift->closeButton->scaleX(), 0);
  h.runFor(0.2);
  EXPECT_FLOAT_EQ(gift->closeButton->scaleX(), 1);
  EXPECT_FLOAT_EQ(gift->closeButton->scaleY(), 1);
  h.tap(DrawnCentre(*gift->closeButton));
  h.step();
  EXPECT_EQ(gift->parent(), nullptr);
  EXPECT_TRUE(CounterWrites().empty());
  EXPECT_EQ(videos, 0);
  EXPECT_TRUE(h.runtime().input().isEnabled());
}

// A claim flag left set (the player left the win popup by the back key while the gift that
// its Claim opened was showing) must not turn the next gift from play into a claim.
class StaleClaimFlag : public Gift, public ::testing::WithParamInterface<bool> {};

TEST_P(StaleClaimFlag, GiftFromPlayStillWaitsForAVideoAndClosesInPlace) {
  if (GetParam()) {
    // The way a player gets there: the win's gift is showing when the back key leads off to the
    // level selection, with no claim finished.
    ASSERT_NE(OpenFromWin(10, kUndo), nullptr);
    h.runFor(1.0);
    h.key(eng::KeyCode::Back);
    h.step();
    ASSERT_NE(RunningLayer<LevelScreen>(), nullptr) << "the win popup's back key leads to the level selection";
    h.runFor(1.0);
    ASSERT_EQ(SelectedPlayArea, 11);
    // Starts the level from its scene directly, which leaves area pointing to the old play area,
    // so it is looked up again below.
    h.stage().replaceScene(PlayArea::createScene());
    h.step();
    area = RunningLayer<PlayArea>();
    ASSERT_NE(area, nullptr);
    h.runFor(1.0);
  } else {
    Play(11);
    // Set after Play, so that nothing done while starting the level can clear it. Level 11 matches
    // where the other way ends up, and both share the checks below.
    RewardGet = true;
  }
  // In the first way the win's gift has already stored an undo; without this its write would count
  // against the gift from play.
  storeLog.clear();

  RewardScreen* gift = OpenFromPlay(kShuffle);
  ASSERT_NE(gift, nullptr);
  EXPECT_EQ(gift->mode, RewardScreen::Mode::Video);
  // Opening from play clears the stale flag, so the gift waits for its video and Claim later
  // closes it in place instead of moving to the next level.
  EXPECT_FALSE(RewardGet);
  EXPECT_EQ(gift->giftBox->image(), "RS_GiftBox_1.png");
  EXPECT_FALSE(gift->rewardText->isVisible());
  EXPECT_TRUE(CounterWrites().empty()) << "no booster without a video";

  WatchAndReward(*gift);
  EXPECT_EQ(videos, 1);
  // Shuffle goes from 3 to 4 in both ways, because the earlier gift in the first way raised undo,
  // a different counter.
  EXPECT_EQ(CounterWrites(), (std::vector<std::string>{"TotalShuffle=4", "flush"}));
  eng::RefPtr<RewardScreen> keep(gift);
  PressClaim(*gift);
  h.runFor(1.5);
  EXPECT_EQ(gift->parent(), nullptr);
  EXPECT_EQ(RunningLayer<PlayArea>(), area) << "the running level is kept";
  EXPECT_EQ(SelectedPlayArea, 11);
}

INSTANTIATE_TEST_SUITE_P(Ways, StaleClaimFlag, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "WinLevel10ClaimBackKey" : "FlagLeftSet");
});

}  // namespace
