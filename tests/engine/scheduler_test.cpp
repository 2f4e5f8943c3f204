/*
 * Checks when scheduled methods run, counted in whole frames at 60 a second. Probes in the scene
 * write a line to log when a timer fires, and the tests step the harness and read the log or use
 * framesUntil(). They cover arming, arming again, repeating, stopping the loop, removing the node
 * and the order within one frame.
 */
#include "engine/time/scheduler.hpp"

#include "tests/engine/world.hpp"

using test::Probe;

namespace {

class Timers : public test::World {};

TEST_F(Timers, TenthOfASecondIsExactlySixFrames) {
  auto p = addProbe();
  p->scheduleOnce<&Probe::Fire>(0.1);
  // 0.1 * 60 = 6; a due time rounded up by the least bit would slip to frame 7.
  EXPECT_EQ(framesUntil("probe:fire"), 6);
}

struct RearmCase {
  const char* name;
  double first;
  int rearmAfterFrames;
  double second;
  int expectedFrame;  // counted from the first arming
};

class RearmWhilePending : public Timers, public ::testing::WithParamInterface<RearmCase> {};

TEST_P(RearmWhilePending, FiresOnceAtTheNewDelay) {
  const RearmCase c = GetParam();
  auto p = addProbe();
  p->scheduleOnce<&Probe::Fire>(c.first);
  h.step(c.rearmAfterFrames);
  // Arming a pending timer replaces it, and the new delay counts from now: 30 + 0.2 * 60 = 42, and
  // 3 + 60 = 63.
  p->scheduleOnce<&Probe::Fire>(c.second);
  int fired = 0, at = -1;
  // Runs on well past both the old and the new due frame, so a first arming that survived would be
  // counted as a second run. The log is emptied each frame, so a line in it belongs to frame f.
  for (int f = c.rearmAfterFrames + 1; f <= 200; ++f) {
    log.clear();
    h.step();
    if (!log.empty()) {
      ++fired;
      if (at < 0) at = f;
    }
  }
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(at, c.expectedFrame);
}

INSTANTIATE_TEST_SUITE_P(Cases, RearmWhilePending,
                         ::testing::Values(RearmCase{"Earlier", 1.0, 30, 0.2, 42}, RearmCase{"Later", 0.2, 3, 1.0, 63}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Timers, RearmedFromInsideItsOwnRunFiresAgain) {
  auto p = addProbe();
  p->scheduleOnce<&Probe::Again>(0.1);
  h.step(6);
  EXPECT_EQ(p->againRuns, 1);
  // The run arms the same method again; ending the old timer must not wipe out the new one.
  EXPECT_TRUE(p->isScheduled<&Probe::Again>());
  h.step(6);
  EXPECT_EQ(p->againRuns, 2);
  EXPECT_FALSE(p->isScheduled<&Probe::Again>());
}

TEST_F(Timers, RepeatingTimerFirstRunsOneIntervalAfterStart) {
  auto p = addProbe();
  p->scheduleEvery<&Probe::Tick>(1.0);
  EXPECT_EQ(framesUntil("probe:tick"), 60);
  log.clear();
  EXPECT_EQ(framesUntil("probe:tick"), 60);
}

TEST_F(Timers, EveryFrameTimerRunsEachFrame) {
  auto p = addProbe();
  // An interval of 0 means once a frame.
  p->scheduleEvery<&Probe::Tick>(0);
  h.step(5);
  EXPECT_EQ(log.size(), 5u);
}

TEST_F(Timers, TimerOfANodeNotYetRunningCountsFromItsStart) {
  eng::RefPtr<Probe> p(new Probe(&log));
  p->scheduleOnce<&Probe::Fire>(1.0);
  // These 30 frames must not count: the full 60 start when the node joins the scene.
  h.step(30);
  EXPECT_TRUE(log.empty());
  scene->addChild(p);
  EXPECT_EQ(framesUntil("probe:fire"), 60);
}

TEST_F(Timers, NothingAdvancesWhileTheLoopIsStopped) {
  auto p = addProbe();
  p->scheduleOnce<&Probe::Fire>(0.1);
  h.step(3);
  h.stage().stopLoop();
  h.step(100);
  EXPECT_TRUE(log.empty());
  h.stage().startLoop();
  // The first frame after the restart lasts one interval, however long the pause was.
  h.stage().frame(eng::toTicks(30.0));
  EXPECT_TRUE(log.empty());
  // Three frames passed before the stop and the restart frame is the fourth, so two of the six
  // remain.
  EXPECT_EQ(framesUntil("probe:fire"), 2);
}

TEST_F(Timers, AllEndWhenTheNodeIsRemoved) {
  auto p = addProbe();
  p->scheduleOnce<&Probe::Fire>(0.1);
  p->scheduleEvery<&Probe::Tick>(0);
  p->removeFromParent();
  h.step(20);
  EXPECT_TRUE(log.empty());
  // Removal drops the timers themselves, rather than only keeping them from firing.
  EXPECT_EQ(h.runtime().scheduler().timerCount(), 0u);
}

TEST_F(Timers, DueTimersRunInDueOrderThenArmingOrder) {
  auto a = addProbe("a");
  auto b = addProbe("b");
  // Armed in the reverse of the order the probes were added, so the log shows that arming decides
  // a tie.
  b->scheduleOnce<&Probe::Fire>(0.1);
  a->scheduleOnce<&Probe::Fire>(0.1);
  h.step(6);
  EXPECT_EQ(log, (std::vector<std::string>{"b:fire", "a:fire"}));
}

TEST_F(Timers, PostedTasksRunOnTheNextFrameAndWaitWhileStopped) {
  int runs = 0;
  h.stage().stopLoop();
  // Posted while the loop stands still, so the task has to be kept until the loop runs again.
  h.runtime().scheduler().post([&] { ++runs; });
  h.step(5);
  EXPECT_EQ(runs, 0);
  h.stage().startLoop();
  h.step();
  EXPECT_EQ(runs, 1);
}

}  // namespace
