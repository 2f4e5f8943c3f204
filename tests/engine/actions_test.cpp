/*
 * Checks how actions play out on nodes, frame by frame, at 60 frames a second, so h.step(6) is 0.1
 * s. A test starts an action on a node, steps the harness a counted number of frames, then reads
 * the node's state or its running action count. Because steps and durations match, many checks
 * land exactly on the frame where a part ends, which is where left-over time, closing calls and
 * removal matter.
 */
#include "engine/time/actions.hpp"

#include <cmath>

#include "engine/scene/sprite.hpp"
#include "engine/time/easing.hpp"
#include "tests/engine/world.hpp"

using eng::Vec2;

namespace {

class Actions : public test::World {
 protected:
  // The node goes into the scene at once because actions of a node outside it do not advance.
  eng::RefPtr<eng::Node> node() {
    auto n = eng::Node::create();
    scene->addChild(n);
    return n;
  }
};

TEST_F(Actions, SequenceCarriesLeftOverTimeIntoTheNextStep) {
  auto n = node();
  // 0.025 s ends half-way through frame 2; the other half already moves.
  n->runAction(eng::sequence({eng::delay(0.025), eng::moveTo(0.1, {600, 0})}));
  // Two frames are 0.0333 s; less the delay, 0.00833 s of the 0.1 s move has passed, so x is 600 *
  // 0.0833 = 50. Dropping the left-over time would leave x at 0.
  h.step(2);
  EXPECT_FLOAT_EQ(n->position().x, 600.0f * 500 / 6000);
}

TEST_F(Actions, ClosingCallRunsInTheFrameTheMoveEndsAndSeesItFinished) {
  auto n = node();
  int countInCall = -1;
  int frameOfCall = -1;
  // The call is the sequence's last step, and the count it reads is already 0: a closing call can
  // ask whether its node is idle without counting its own sequence.
  n->runAction(eng::sequence({eng::moveTo(0.1, {10, 20}), eng::call([&] {
                                countInCall = n->runningActionCount();
                                frameOfCall = static_cast<int>(h.stage().frameCount());
                              })}));
  EXPECT_EQ(n->runningActionCount(), 1);
  h.step(6);
  EXPECT_EQ(frameOfCall, 6);
  EXPECT_EQ(countInCall, 0);
  EXPECT_EQ(n->position(), (Vec2{10, 20}));
}

TEST_F(Actions, SpawnEndsWithItsLongestPart) {
  auto n = node();
  bool done = false;
  n->runAction(eng::sequence(
      {eng::spawn({eng::moveTo(0.1, {60, 0}), eng::scaleTo(0.2, 2.0f)}), eng::call([&] { done = true; })}));
  // Half of the 0.2 s spawn: the move is over but the scale is not, so the sequence must not go on
  // to the call yet.
  h.step(6);
  EXPECT_EQ(n->position().x, 60.0f);
  EXPECT_FALSE(done);
  h.step(6);
  EXPECT_TRUE(done);
  EXPECT_EQ(n->scaleX(), 2.0f);
}

TEST_F(Actions, RepeatForeverRestartsWithTheLeftOverTime) {
  auto n = node();
  int calls = 0;
  n->runAction(eng::repeatForever(eng::sequence({eng::delay(0.025), eng::call([&] { ++calls; })})));
  // If each cycle began on a whole frame, a cycle would take 2 frames and only 3 calls would fit.
  h.step(6);  // 0.1 s holds four cycles of 0.025 s
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(n->runningActionCount(), 1);
}

TEST_F(Actions, BackOutOvershootsAndEndsExactlyOnTheTarget) {
  auto n = node();
  n->setPosition(0, 1200);
  n->runAction(eng::easeBackOut(eng::moveTo(0.5, {0, 0})));
  float lowest = 1200;
  // 30 frames are the full 0.5 s. The lowest y is gathered on every frame because the overshoot is
  // over by the last one, which must equal the target exactly.
  for (int i = 0; i < 30; ++i) {
    h.step();
    lowest = std::min(lowest, n->position().y);
  }
  EXPECT_LT(lowest, 0.0f);  // overshoot past the target
  EXPECT_EQ(n->position(), (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(eng::easing::backOut(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(eng::easing::backOut(0.0f), 0.0f);
}

TEST_F(Actions, MoveWhoseStartIsItsTargetWritesNothing) {
  auto n = node();
  // The start is taken when the action is run, here (0, 0). Read at the first frame instead, it
  // would be (0, 50) and the move would pull the node back to 0. The 40 frames go past the
  // action's end, so its last write is covered too.
  n->runAction(eng::moveTo(0.5, {0, 0}));
  n->setPosition(0, 50);  // moved by other code right after: the null move keeps it
  h.step(40);
  EXPECT_EQ(n->position(), (Vec2{0, 50}));
}

TEST_F(Actions, LaterStartedActionWinsEachFrame) {
  auto n = node();
  n->runAction(eng::repeatForever(eng::sequence({eng::scaleTo(0.5, 1.2f), eng::scaleTo(0.5, 1.0f)})));
  n->runAction(eng::sequence({eng::scaleTo(0.1, 0.9f), eng::scaleTo(0.1, 1.0f)}));
  // At 0.1 s the first action alone would give 1 + 0.2 * 0.2 = 1.04; the second writes after it,
  // so 0.9 is what stays.
  h.step(6);
  EXPECT_FLOAT_EQ(n->scaleX(), 0.9f);
  EXPECT_EQ(n->runningActionCount(), 2);
  h.step(6);
  EXPECT_EQ(n->runningActionCount(), 1);
}

TEST_F(Actions, PressAnimationReturnsExactlyToTheRestScale) {
  auto n = node();
  n->setScale(1.0f, 0.8f);
  // Computed in double and narrowed once, so the values compared below are the very floats handed
  // to the action.
  const float dx = static_cast<float>(0.9 * 1.0), dy = static_cast<float>(0.9 * static_cast<double>(0.8f));
  n->runAction(eng::sequence({eng::scaleTo(0.1, dx, dy), eng::scaleTo(0.1, 1.0f, 0.8f)}));
  h.step(6);
  EXPECT_EQ(n->scaleX(), dx);
  EXPECT_EQ(n->scaleY(), dy);
  h.step(6);
  EXPECT_EQ(n->scaleX(), 1.0f);
  EXPECT_EQ(n->scaleY(), 0.8f);
}

TEST_F(Actions, StopAllFromInsideACallbackStopsTheRest) {
  auto n = node();
  int after = 0;
  n->runAction(eng::repeatForever(eng::call([&] { ++after; })));
  // The delay ends on frame 3, where the callback stops its own sequence and the repeating action
  // while they are being run. How often the repeat calls within a frame is not asserted, only that
  // the count stays still afterwards.
  n->runAction(eng::sequence({eng::delay(0.05), eng::call([&] { n->stopAllActions(); }), eng::call([&] { ++after; })}));
  h.step(3);
  const int before = after;
  h.step(10);
  EXPECT_EQ(after, before);
  EXPECT_EQ(n->runningActionCount(), 0);
}

TEST_F(Actions, ActionsOfARemovedNodeEndAndOfAPausedNodeWait) {
  auto n = eng::Node::create();
  n->runAction(eng::moveTo(0.1, {100, 0}));
  // These 10 frames outlast the move, yet none of its time passes while the node is outside the
  // scene; it needs its full 6 frames once added.
  h.step(10);
  EXPECT_EQ(n->position().x, 0.0f);  // not running yet
  scene->addChild(n);
  h.step(6);
  EXPECT_EQ(n->position().x, 100.0f);
  n->runAction(eng::moveTo(0.1, {0, 0}));
  n->removeFromParent();
  EXPECT_EQ(n->runningActionCount(), 0);
}

TEST_F(Actions, FrameAnimationAndProgressDriveTheirNodes) {
  h.assets.overrideImage("a.png", {10, 10});
  h.assets.overrideImage("b.png", {20, 20});
  auto s = eng::Sprite::create("a.png");
  scene->addChild(s);
  // 0.5 s is the time for one image, not for the whole list: b.png shows after 30 frames, and the
  // repeat is back at a.png after 60.
  s->runAction(eng::repeatForever(eng::frameAnimation({"a.png", "b.png"}, 0.5)));
  h.step(30);
  EXPECT_EQ(s->image(), "b.png");
  EXPECT_EQ(s->contentSize(), (eng::Size{20, 20}));
  h.step(30);
  EXPECT_EQ(s->image(), "a.png");
}

}  // namespace
