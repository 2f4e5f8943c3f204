/*
 * Checks how the stage replaces, fades and stacks scenes and what happens to the timers inside
 * them. A request is carried out at the end of a frame, so tests ask for a change, step the loop
 * and then look at the stage. Probes with their own ids write to one shared log, which tells whose
 * timers ran and whose stood still or ended.
 */
#include "engine/stage/stage.hpp"

#include "engine/input/input_hub.hpp"
#include "engine/services/runtime.hpp"
#include "tests/engine/world.hpp"

using test::Probe;

namespace {

class StageOps : public test::World {
 protected:
  // Builds a scene with one probe in it without showing it; out, when given, receives the probe so
  // that the test can arm timers on it.
  eng::RefPtr<eng::Scene> sceneWith(const std::string& id, eng::RefPtr<Probe>* out = nullptr) {
    auto s = eng::Scene::create();
    eng::RefPtr<Probe> p(new Probe(&log, id));
    s->addChild(p);
    if (out) *out = p;
    return s;
  }
};

TEST_F(StageOps, FadeSwitchesInputOffAndStartsTheIncomingSceneAtOnce) {
  eng::RefPtr<Probe> incoming;
  auto next = sceneWith("in", &incoming);
  incoming->scheduleOnce<&Probe::Fire>(0.2);
  h.stage().replaceSceneWithFade(next, 0.5);
  h.step();  // the fade starts at the end of this frame
  EXPECT_TRUE(h.stage().inTransition());
  EXPECT_FALSE(h.runtime().input().isEnabled());
  EXPECT_TRUE(incoming->isRunning());
  EXPECT_EQ(framesUntil("in:fire"), 12);  // counted from the fade's start
  // The fade takes 30 frames: 12 have passed, 17 more make 29, and the next step ends it.
  h.step(17);
  EXPECT_TRUE(h.stage().inTransition());
  h.step();
  EXPECT_FALSE(h.stage().inTransition());
  EXPECT_TRUE(h.runtime().input().isEnabled());
  EXPECT_EQ(h.stage().runningScene(), next.get());
  EXPECT_EQ(h.stage().depth(), 1u);
}

TEST_F(StageOps, OutgoingSceneRunsUntilTheFadeEnds) {
  auto old = addProbe("old");
  old->scheduleEvery<&Probe::Tick>(0);
  h.stage().replaceSceneWithFade(sceneWith("in"), 0.5);
  h.step(31);
  const auto ticks = std::count(log.begin(), log.end(), "old:tick");
  // One frame up to the start of the fade plus its 30 frames.
  EXPECT_EQ(ticks, 31);
  EXPECT_FALSE(old->isRunning());
  h.step(5);
  EXPECT_EQ(std::count(log.begin(), log.end(), "old:tick"), ticks);
}

TEST_F(StageOps, PushPausesTheSceneBeneathKeepingElapsedTime) {
  auto p = addProbe("play");
  p->scheduleOnce<&Probe::Fire>(1.0);
  h.step(30);
  h.stage().pushScene(sceneWith("picker"));
  h.step();  // pushed at this frame's end
  h.step(200);
  EXPECT_TRUE(log.empty());
  h.stage().popScene();
  // The pop happens at the end of this frame, so the scene beneath gains no time from it.
  h.step();
  EXPECT_EQ(h.stage().runningScene(), scene.get());
  EXPECT_EQ(framesUntil("play:fire"), 29);  // 31 frames ran before the push
}

TEST_F(StageOps, PopEndsThePoppedScene) {
  eng::RefPtr<Probe> top;
  h.stage().pushScene(sceneWith("top", &top));
  h.step();
  top->scheduleOnce<&Probe::Fire>(0.1);
  h.stage().popScene();
  h.step(20);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(h.stage().depth(), 1u);
}

TEST_F(StageOps, MakingASceneTheOnlyOneEndsEveryScene) {
  auto beneath = addProbe("beneath");
  beneath->scheduleOnce<&Probe::Fire>(0.5);
  eng::RefPtr<Probe> top;
  h.stage().pushScene(sceneWith("top", &top));
  h.step();
  top->scheduleOnce<&Probe::Fire>(0.5);
  auto only = eng::Scene::create();
  h.stage().replaceAll(only);
  // Sixty frames is twice the 30-frame delay, so a surviving timer in either scene would have
  // fired.
  h.step(60);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(h.stage().depth(), 1u);
  EXPECT_EQ(h.stage().runningScene(), only.get());
  EXPECT_FALSE(beneath->isRunning());
}

TEST_F(StageOps, ReplaceTakesEffectAtTheEndOfTheFrameAndTheLastRequestWins) {
  auto first = sceneWith("first");
  auto second = sceneWith("second");
  h.stage().replaceScene(first);
  h.stage().replaceScene(second);
  EXPECT_EQ(h.stage().runningScene(), scene.get());
  h.step();
  EXPECT_EQ(h.stage().runningScene(), second.get());
  EXPECT_FALSE(scene->isRunning());
}

TEST_F(StageOps, BackgroundStopsTheLoopAndForegroundRestartsIt) {
  auto p = addProbe();
  p->scheduleEvery<&Probe::Tick>(0);
  h.stage().stopLoop();
  h.step(10);
  EXPECT_TRUE(log.empty());
  h.stage().startLoop();
  h.step(2);
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace
