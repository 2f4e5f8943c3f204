// The rewarded-video wait on the virtual clock: request, per-frame poll, 10 s time-out and
// grant, as a table of timed events, and a report that comes from another thread.
#include "screens/video_wait.hpp"

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "app/globals.hpp"
#include "app/obj_class.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/stage/stage.hpp"
#include "tests/app/game_world.hpp"

namespace {

// An owner of the wait on the gift popup's frame, with one button beneath the overlay that
// asks for a video; it records the frames of its polls and grants.
class WaitOwner : public VideoWaitPopup {
 public:
  // The order matters: BuildFrame comes before popupRoot is used, and the overlay is built after
  // the button so that it lies over it and takes its touches.
  bool init() override {
    BuildFrame(kGiftFrame);
    eng::RefPtr<eng::MenuItemImage> watch =
        eng::MenuItemImage::create("RS_WatchAds_1.png", "RS_WatchAds_1.png", [this] { Replace_Video(); });
    watch->setPosition(387, 249);
    eng::RefPtr<eng::Menu> menu = eng::Menu::create({watch});
    menu->setPosition(0, 0);
    popupRoot->addChild(menu);
    // Not an owning pointer: the menu in the popup's tree keeps the item alive after the local
    // reference ends.
    watchButton = watch.get();
    BuildLoadingOverlay();
    CommonTail();
    return true;
  }
  void update(float dt) override {
    // Noted before the base class polls, so a poll that grants has its own frame recorded both
    // here and in grants; Observed() relies on that.
    lastPoll = Frame();
    VideoWaitPopup::update(dt);
  }
  static std::uint64_t Frame() { return eng::Runtime::get().stage().frameCount(); }

  eng::MenuItemImage* watchButton = nullptr;
  std::uint64_t lastPoll = 0;
  std::vector<std::uint64_t> grants;  // frames

 protected:
  // Reached from the base class's poll; keeping the frame rather than a count lets the tests check
  // when a grant came as well as how often.
  void GrantReward() override { grants.push_back(Frame()); }
};

class VideoWait : public test::GameWorld {
 protected:
  VideoWait() {
    Scale_XY = 0.8f;
    // Does nothing when called, so a request is recorded in the host's calls but no report follows
    // until a test sends one.
    h.host.define(AppActivityClassName, "showReward", "()V", [] {});
    scene = eng::Scene::create();
    owner = BuildLayer<WaitOwner>();
    scene->addChild(owner);
    h.stage().runWithScene(scene);
  }

  int Requests() const {
    int n = 0;
    // The comparison adds 1 or 0, so other host methods are left out of the count.
    for (const auto& c : h.host.calls) n += c.method == "showReward";
    return n;
  }
  eng::Vec2 DrawnCentre(const eng::Node& n) const {
    // Starts from the middle of the node's own content box, so the result does not depend on its
    // anchor point.
    return n.toDrawingSpace({n.contentSize().width / 2, n.contentSize().height / 2});
  }

  eng::RefPtr<eng::Scene> scene;
  // This reference keeps the owner readable after a Leave event has taken it out of the scene.
  eng::RefPtr<WaitOwner> owner;
};

// Told apart by overlay, poll and timer: Idle has none, Waiting all three, LateWait only the poll,
// Granted only the timer. Ended is an owner without a parent and with nothing left running; any
// other mix is Inconsistent.
enum class State { Idle, Waiting, LateWait, Granted, Ended, Inconsistent };

// Names make a failed comparison say which state was seen instead of printing two numbers.
const char* NameOf(State s) {
  switch (s) {
    case State::Idle:
      return "Idle";
    case State::Waiting:
      return "Waiting";
    case State::LateWait:
      return "Late wait";
    case State::Granted:
      return "Granted";
    case State::Ended:
      return "Ended";
    default:
      return "inconsistent";
  }
}

struct Event {
  double at;  // seconds; applied between frames, once the clock has reached it
  enum Kind { Request, Report, Leave, Expect } kind;
  // The default lets requests, reports and leaves be written with two values, as in {0.5, Req}.
  State state = State::Idle;  // for Expect
};

struct WaitCase {
  const char* name;
  // Must be in order of time: the clock only moves forward, so an event with an earlier time would
  // be applied late, at the current frame.
  std::vector<Event> events;
  std::vector<double> grantsAfter;  // each grant comes in the first frame after this time
  int mailboxFlag;                  // isVideoFlag at the end
  bool mailboxRunning;              // isVideoRunning at the end
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class WaitStates : public VideoWait, public ::testing::WithParamInterface<WaitCase> {
 protected:
  // The state table's columns as the owner shows them after the last frame.
  State Observed() const {
    const std::uint64_t frame = WaitOwner::Frame();
    const bool overlay = owner->loadingMenu->isVisible();
    // The overlay and its spinner are separate nodes that must show and hide together.
    if (owner->loadingSpinner->isVisible() != overlay) return State::Inconsistent;
    // A poll that grants is the last one, so its frame does not count as polling. With a report at
    // 0.2 s and a request at 0.5 s, the grant falls in frame 31; at 0.52 s, also frame 31,
    // lastPoll equals the frame but so does the grant, which gives Granted.
    const bool poll = owner->lastPoll == frame && (owner->grants.empty() || owner->grants.back() != frame);
    const bool timer = owner->isScheduled<&VideoWaitPopup::Video_NotAvailable>();
    // An owner that has left must have lost its poll, its timer and the spinner's action; one of
    // them left over makes the state Inconsistent.
    if (!owner->parent())
      return !poll && !timer && owner->loadingSpinner->runningActionCount() == 0 ? State::Ended : State::Inconsistent;
    if (!overlay && !poll && !timer) return State::Idle;
    if (overlay && poll && timer) return State::Waiting;
    if (!overlay && poll && !timer) return State::LateWait;
    if (!overlay && !poll && timer) return State::Granted;
    return State::Inconsistent;
  }
};

// Rounds to the nearest frame: 10.48 s is 628.8 frames and gives 629, where cutting off would give
// 628.
std::uint64_t FrameOf(double seconds) { return static_cast<std::uint64_t>(std::lround(seconds * 60)); }

TEST_P(WaitStates, FollowTheStateTableOnTheVirtualClock) {
  const WaitCase& c = GetParam();
  int requests = 0;
  for (const Event& e : c.events) {
    while (WaitOwner::Frame() < FrameOf(e.at)) h.step();
    switch (e.kind) {
      case Event::Request:
        // Called directly because the overlay would swallow a tap, and some cases ask again while
        // it is showing.
        owner->Replace_Video();
        ++requests;
        break;
      case Event::Report:
        // Only leaves the report in the mailbox. Two events with the same time have no frame
        // between them, so two reports at 2.0 s meet in a single poll.
        AfterWatchAdsReward2();
        break;
      case Event::Leave:
        owner->removeFromParent();
        break;
      case Event::Expect:
        EXPECT_STREQ(NameOf(Observed()), NameOf(e.state)) << "at " << e.at << " s";
        break;
    }
  }
  std::vector<std::uint64_t> expected;
  // Events are applied between frames, so a report at 3.0 s, after frame 180, is granted by the
  // poll of frame 181.
  for (double t : c.grantsAfter) expected.push_back(FrameOf(t) + 1);
  EXPECT_EQ(owner->grants, expected) << "frames of the grants";
  // Shows whether a report was used up: a grant or the time-out empties the mailbox, while one
  // that arrives with nobody waiting stays there as 1.
  EXPECT_EQ(isVideoFlag.load(), c.mailboxFlag);
  EXPECT_EQ(isVideoRunning.load(), c.mailboxRunning);
  EXPECT_EQ(Requests(), requests) << "one host request per request, none from anything else";
}

using E = Event;
constexpr auto Req = Event::Request;
constexpr auto Rep = Event::Report;
constexpr auto Leave = Event::Leave;
constexpr auto Exp = Event::Expect;

// A request at 0.5 s arms its time-out for 10.5 s: the frame ending at 10.5 s runs it, so
// 10.48 s (frame 629) is the last moment of the wait.
INSTANTIATE_TEST_SUITE_P(
    Table, WaitStates,
    ::testing::Values(
        WaitCase{"IdleLeavesAReportInTheMailbox", {{0.5, Rep}, {1.0, Exp, State::Idle}}, {}, 1, true},
        WaitCase{"ReportWithinTheTimeOutGrantsOnceAndTheTimeOutStillRuns",
                 {{0.2, Exp, State::Idle},
                  {0.5, Req},
                  {1.0, Exp, State::Waiting},
                  {3.0, Rep},
                  {3.1, Exp, State::Granted},
                  {10.48, Exp, State::Granted},
                  {10.5, Exp, State::Idle}},
                 {3.0},
                 0,
                 false},
        WaitCase{"TwoReportsInOneFrameGrantOnce",
                 {{0.5, Req}, {2.0, Rep}, {2.0, Rep}, {2.1, Exp, State::Granted}, {11.0, Exp, State::Idle}},
                 {2.0},
                 0,
                 false},
        WaitCase{"ReportAfterTheGrantIsEmptiedByTheTimeOut",
                 {{0.5, Req}, {2.0, Rep}, {5.0, Rep}, {6.0, Exp, State::Granted}, {10.5, Exp, State::Idle}},
                 {2.0},
                 0,
                 false},
        WaitCase{"TimeOutHidesTheOverlayAndTheLateReportIsGranted",
                 {{0.5, Req},
                  {10.48, Exp, State::Waiting},
                  {10.5, Exp, State::LateWait},
                  {12.0, Rep},
                  {12.1, Exp, State::Idle}},
                 {12.0},
                 0,
                 false},
        WaitCase{"SecondReportAfterTheTimeOutStaysInTheMailbox",
                 {{0.5, Req}, {12.0, Rep}, {13.0, Rep}, {14.0, Exp, State::Idle}},
                 {12.0},
                 1,
                 true},
        WaitCase{"ReportAlreadyInTheMailboxGrantsOnTheFirstPoll",
                 {{0.2, Rep}, {0.5, Req}, {0.52, Exp, State::Granted}, {10.5, Exp, State::Idle}},
                 {0.5},
                 0,
                 false},
        WaitCase{"RequestWhileWaitingRestartsTheTimeOut",
                 {{0.5, Req},
                  {5.0, Req},
                  {10.5, Exp, State::Waiting},
                  {14.98, Exp, State::Waiting},
                  {15.0, Exp, State::LateWait}},
                 {},
                 0,
                 false},
        WaitCase{"RequestInLateWaitAsksAgainWithANewTimeOut",
                 {{0.5, Req},
                  {10.5, Exp, State::LateWait},
                  {11.0, Req},
                  {11.1, Exp, State::Waiting},
                  {20.98, Exp, State::Waiting},
                  {21.0, Exp, State::LateWait}},
                 {},
                 0,
                 false},
        WaitCase{"RequestInGrantedRearmsThePendingTimeOut",
                 {{0.5, Req},
                  {2.0, Rep},
                  {5.0, Req},
                  {10.5, Exp, State::Waiting},
                  {14.98, Exp, State::Waiting},
                  {15.0, Exp, State::LateWait}},
                 {2.0},
                 0,
                 false},
        WaitCase{"LeavingWhileWaitingEndsPollTimerAndSpinner",
                 {{0.5, Req}, {3.0, Leave}, {5.0, Rep}, {11.0, Exp, State::Ended}},
                 {},
                 1,
                 true},
        WaitCase{"LeavingInLateWaitLeavesALaterReportInTheMailbox",
                 {{0.5, Req}, {10.5, Exp, State::LateWait}, {11.0, Leave}, {12.0, Rep}, {13.0, Exp, State::Ended}},
                 {},
                 1,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoWait, OverlayIsCentredOnTheRaisedRootAndTurnsWhileHidden) {
  EXPECT_FALSE(owner->loadingMenu->isVisible());
  EXPECT_FALSE(owner->loadingSpinner->isVisible());
  EXPECT_EQ(owner->loadingDimmer->opacity(), 180);
  EXPECT_EQ(owner->loadingMenu->parent(), owner->popupRoot);
  EXPECT_EQ(owner->loadingSpinner->parent(), owner->popupRoot);
  // Later siblings are drawn on top, so being last keeps the spinner above the dimmer and the
  // popup's content.
  EXPECT_EQ(owner->popupRoot->children().back().get(), owner->loadingSpinner) << "added after all other content";

  const eng::Vec2 dimmer = DrawnCentre(*owner->loadingDimmer), spinner = DrawnCentre(*owner->loadingSpinner);
  EXPECT_NEAR(dimmer.x, 384, 1e-3);
  EXPECT_NEAR(dimmer.y, 562, 1e-3);
  EXPECT_NEAR(spinner.x, 384, 1e-3);
  EXPECT_NEAR(spinner.y, 562, 1e-3);

  h.runFor(0.5);
  // 720 degrees in 2.0 s is 360 a second, so half a second gives 180, although the spinner has
  // been hidden all along.
  EXPECT_FLOAT_EQ(owner->loadingSpinner->rotation(), 180) << "720 degrees every 2.0 s, from the build on";
  h.runFor(1.5);
  // After a full turn the rotation may read 720 or 0; the remainder accepts both.
  EXPECT_FLOAT_EQ(std::fmod(owner->loadingSpinner->rotation(), 720.0f), 0);
}

TEST_F(VideoWait, OverlayTakesEveryTouchSoNoSecondRequestUntilItHides) {
  h.runFor(1.0);
  // With input still off the taps below would do nothing, and the check that no second request is
  // made would prove nothing.
  ASSERT_TRUE(h.runtime().input().isEnabled());
  const eng::Vec2 watch = DrawnCentre(*owner->watchButton);
  h.tap(watch);
  h.step();
  ASSERT_EQ(Requests(), 1);
  ASSERT_TRUE(owner->loadingMenu->isVisible());

  // The button itself and two opposite corners, to show that the overlay covers the screen and not
  // just the popup.
  for (eng::Vec2 p : {watch, eng::Vec2{1, 1}, eng::Vec2{767, 1023}}) {
    h.tap(p);
    h.step();
  }
  EXPECT_EQ(Requests(), 1) << "the overlay lies over the owner's button";

  // The frames already run since the request come on top of these 10 s, so the time-out has
  // certainly passed.
  h.runFor(10.0);
  ASSERT_FALSE(owner->loadingMenu->isVisible());
  h.tap(watch);
  h.step();
  EXPECT_EQ(Requests(), 2) << "once the overlay has gone the button asks again";
}

// Run under ThreadSanitizer: the host reports on a thread of its own while frames run.
TEST_F(VideoWait, ReportFromAnotherThreadIsGrantedExactlyOnce) {
  constexpr int kRounds = 50;
  for (int round = 0; round < kRounds; ++round) {
    // The time-out of the round before is still pending here; each request re-arms it, so it does
    // not fire in the middle of a later round.
    owner->Replace_Video();
    // Grants happen only in frames and none runs between the request and this line, so the count
    // is still the one before this round's grant.
    const std::size_t before = owner->grants.size();
    std::atomic<bool> reported{false};
    std::thread host([&reported] {
      AfterWatchAdsReward2();
      // Set after the report, so once the frame loop reads true the report is already in the
      // mailbox.
      reported.store(true);
    });
    // Frames run while the host thread reports, but never as many as the wait's time-out: a
    // thread that starts late (under emulation on a loaded machine) would otherwise meet it,
    // and a report that lands in the frame the time-out fires in is cleared with it.
    constexpr int kFramesBeforeTheReport = static_cast<int>(kVideoTimeoutSeconds * 60 / 2);
    // With a 10 s time-out, at most 300 frames run before the report, half of the 600 that would
    // trigger it.
    int framesBefore = 0, framesAfterReport = 0;
    // Ends at the grant or three frames after the report, so a lost report fails the assertion
    // below instead of looping for ever.
    while (owner->grants.size() == before && framesAfterReport < 3) {
      if (!reported.load() && framesBefore == kFramesBeforeTheReport) {
        // No step is taken here, so the virtual clock stands still while the host thread gets its
        // turn.
        std::this_thread::yield();
        continue;
      }
      h.step();
      if (reported.load())
        ++framesAfterReport;
      else
        ++framesBefore;
    }
    // Must come before the assertion: leaving the round with the thread unjoined would end the
    // program, and the thread refers to the local flag.
    host.join();
    // Two more frames give a second, wrong grant the chance to show up in the count.
    h.step(2);
    ASSERT_EQ(owner->grants.size(), before + 1) << "round " << round;
    EXPECT_FALSE(owner->loadingMenu->isVisible());
  }
  h.runFor(10.0);
  EXPECT_EQ(isVideoFlag.load(), 0) << "the last time-out empties the mailbox";
  EXPECT_FALSE(isVideoRunning.load());
  EXPECT_EQ(owner->grants.size(), static_cast<std::size_t>(kRounds));
}

}  // namespace
