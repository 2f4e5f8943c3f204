/*
 * Checks that a newly built screen keeps input off for its first second, and that PressAnimation
 * shrinks a node and restores it. GateProbe counts the touches and back keys that reach it; Gating
 * puts such probes into a running scene of the headless harness and moves time on by frames. Input
 * is one switch shared by all layers, while the back key is enabled layer by layer.
 */
#include "app/screen_template.hpp"

#include "engine/input/input_hub.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"
#include "engine/time/actions.hpp"
#include "tests/app/game_world.hpp"

namespace {

class GateProbe : public ScreenLayer {
 public:
  bool init() override {
    CommonTail();
    return true;
  }
  bool onTouchBegan(const eng::Touch& t) override {
    ++began;
    return ScreenLayer::onTouchBegan(t);
  }
  void onTouchEnded(const eng::Touch& t) override {
    ++ended;
    ScreenLayer::onTouchEnded(t);
  }
  // The base handler is left out, so Back is counted and does nothing else.
  void onKeyReleased(eng::KeyCode key) override {
    if (key == eng::KeyCode::Back) ++backs;
  }
  int began = 0, ended = 0, backs = 0;
};

class Gating : public test::GameWorld {
 protected:
  Gating() {
    scene = eng::Scene::create();
    h.stage().runWithScene(scene);
  }
  eng::RefPtr<GateProbe> build() {
    auto layer = BuildLayer<GateProbe>();
    scene->addChild(layer);
    return layer;
  }
  bool inputOn() { return h.runtime().input().isEnabled(); }
  eng::RefPtr<eng::Scene> scene;
};

TEST_F(Gating, InputIsOffForTheFirstSecondOfEveryScreen) {
  auto layer = build();
  EXPECT_FALSE(inputOn());
  EXPECT_EQ(layer->touchPoint, (eng::Vec2{0, 0}));
  // At 60 frames a second, 59 steps end one frame short of the 1.0 s timer and the next step fires
  // it.
  h.step(59);
  EXPECT_FALSE(inputOn());
  h.step();
  EXPECT_TRUE(inputOn());
  EXPECT_TRUE(layer->isBackKeyEnabled());
}

struct BackCase {
  const char* name;
  double at;
  int backs;
};

class BackKeyTiming : public Gating, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackKeyTiming, LostBeforeOneSecondActedOnAfter) {
  auto layer = build();
  h.runFor(GetParam().at);
  h.key(eng::KeyCode::Back);
  h.step(2);
  EXPECT_EQ(layer->backs, GetParam().backs);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackKeyTiming,
                         ::testing::Values(BackCase{"HalfSecond", 0.5, 0}, BackCase{"OneAndAHalfSeconds", 1.5, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Gating, TouchThatBeganWhileOffReachesNoHandler) {
  auto layer = build();
  h.runFor(0.5);
  h.touchDown({100, 100});
  // Input is back on by the lift at 1.5 s, but the touch began at 0.5 s while it was off, so
  // neither half is delivered.
  h.runFor(1.0);
  h.touchUp({100, 100});
  h.step();
  EXPECT_EQ(layer->began, 0);
  EXPECT_EQ(layer->ended, 0);
  h.tap({100, 100});
  h.step();
  EXPECT_EQ(layer->began, 1);
  EXPECT_EQ(layer->ended, 1);
  EXPECT_EQ(layer->touchPoint, (eng::Vec2{100, 100}));
}

TEST_F(Gating, FirstTouchEnableOfTwoLayersTurnsInputOnForBoth) {
  auto first = build();
  // The first layer's timer is due at 1.0 s and the second's at 1.4 s; at the check, after 0.4 +
  // 0.6 s, only the first has fired.
  h.runFor(0.4);
  auto second = build();
  h.runFor(0.6);
  EXPECT_TRUE(inputOn());
  EXPECT_FALSE(second->isBackKeyEnabled());  // its own back key waits for its own timer
  h.tap({50, 50});
  h.step();
  EXPECT_EQ(first->began, 1);
  EXPECT_EQ(second->began, 1);
}

TEST_F(Gating, PopupBuiltOverAScreenSilencesTheScreenBeneath) {
  auto screen = build();
  h.runFor(1.0);
  ASSERT_TRUE(inputOn());
  // Building the popup switches the shared input off again, so the tap at 1.0 s is lost to the
  // screen as well.
  auto popup = BuildLayer<GateProbe>();
  screen->addChild(popup, 1000);
  h.tap({50, 50});
  h.step();
  EXPECT_EQ(screen->began, 0);
  h.runFor(1.0);
  h.tap({50, 50});
  h.step();
  EXPECT_EQ(screen->began, 1);
  EXPECT_EQ(popup->began, 1);
}

TEST_F(Gating, RemovingALayerCancelsItsPendingGating) {
  auto layer = build();
  layer->removeFromParent();
  // Well past the one-second timer: had it survived the removal, input would be on by now.
  h.runFor(2.5);
  EXPECT_FALSE(inputOn());
}

TEST(PressAnimation, ScalesToNineTenthsOfTheRestScaleAndBack) {
  test::ResetSharedState();
  eng::headless::Harness h;
  auto scene = eng::Scene::create();
  h.stage().runWithScene(scene);
  auto button = eng::Node::create();
  button->setScale(1.0f, 0.8f);
  scene->addChild(button);
  bool done = false;
  PressAnimation(*button, 1.0f, 0.8f, [&] { done = true; });
  h.step(6);
  EXPECT_EQ(button->scaleX(), 0.9f);
  EXPECT_EQ(button->scaleY(), static_cast<float>(0.9 * static_cast<double>(0.8f)));
  EXPECT_NE(button->scaleY(), 0.9f * 0.8f);  // one rounding, not two
  EXPECT_FALSE(done);
  h.step(6);
  EXPECT_EQ(button->scaleX(), 1.0f);
  EXPECT_EQ(button->scaleY(), 0.8f);
  EXPECT_TRUE(done);
}

}  // namespace
