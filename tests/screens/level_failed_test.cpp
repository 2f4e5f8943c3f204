/*
 * Tests the popup shown over a lost level: when its restart button appears, from what moment a
 * press on it counts, and where the back key leads. The fixture seeds the store and the global
 * level number, runs a scene with one layer and opens the popup over that layer. The tests then
 * move simulated time forward, some also send a tap or a key, and they check the running scene,
 * the audio calls and the recorded store events.
 */
#include "screens/level_failed.hpp"

#include <string>
#include <vector>

#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "play/play_area.hpp"
#include "screens/level_screen.hpp"
#include "tests/app/game_world.hpp"

namespace {

using eng::headless::AudioCall;

class LossPopup : public test::GameWorld {
 protected:
  LossPopup() {
    Scale_XY = 0.8f;
    h.store().setInt(key::LevelOpen, 5);
    h.store().setInt(key::TotalUndo, 2);
    // Installed after the two seeds above, so storeLog holds only what happens from here on:
    // "flush" for a flush, otherwise the event's key.
    h.store().setObserver([this](const eng::StoreEvent& e) {
      storeLog.push_back(e.kind == eng::StoreEvent::Kind::Flush ? "flush" : std::string(e.key));
    });
    SelectedPlayArea = 3;
    scene = eng::Scene::create();
    host = eng::Layer::create();
    scene->addChild(host);
    h.stage().runWithScene(scene);
    popup = OpenPopupOver<LevelFailed>(*host, kPopupZ);
  }
  // The observer captures this and writes to storeLog, which is gone before the base class is torn
  // down, so it is detached first.
  ~LossPopup() override { h.store().setObserver({}); }

  // Taps where the player sees Restart's centre and runs the frame of the release.
  void pressRestart() {
    h.tap(popup->restartButton->parent()->toDrawingSpace(popup->restartButton->position()));
    h.step();
  }
  int tapSounds() const {
    int n = 0;
    for (const AudioCall& c : h.audio.calls) n += c.kind == AudioCall::Kind::Effect && c.file == "tap button.mp3";
    return n;
  }
  eng::Node* runningLayer() { return h.stage().runningScene()->children().front().get(); }

  // Holding the scene keeps its address from being reused, so comparing it with the running scene
  // stays meaningful after a replacement.
  eng::RefPtr<eng::Scene> scene;
  eng::RefPtr<eng::Layer> host;
  LevelFailed* popup = nullptr;
  std::vector<std::string> storeLog;
};

TEST_F(LossPopup, RestartGrowsFromOneAndAHalfSecondsOverTheScaledDimmer) {
  // The horizontal scale stays 2.4, while the vertical one is also multiplied by Scale_XY: 2.4 *
  // 0.8 = 1.92.
  EXPECT_FLOAT_EQ(static_cast<float>(popup->dimmerItem->nodeToWorld().a), 2.4f);
  EXPECT_FLOAT_EQ(static_cast<float>(popup->dimmerItem->nodeToWorld().d), 1.92f);
  EXPECT_EQ(popup->dimmerItem->opacity(), 230);
  h.runFor(LevelFailed::kRestartAppearSeconds);
  EXPECT_EQ(popup->restartButton->scaleX(), 0);
  h.runFor(0.05);
  EXPECT_GT(popup->restartButton->scaleX(), 0);
  EXPECT_LT(popup->restartButton->scaleX(), 1);
  h.runFor(0.05);
  EXPECT_EQ(popup->restartButton->scaleX(), 1);
  EXPECT_EQ(popup->restartButton->scaleY(), 1);
}

struct PressCase {
  const char* name;
  double at;
  bool restarts;
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class RestartPress : public LossPopup, public ::testing::WithParamInterface<PressCase> {};

TEST_P(RestartPress, CannotBePressedBeforeItStartsToGrow) {
  const PressCase& c = GetParam();
  h.runFor(c.at);
  pressRestart();
  // Long enough for a refused press to take effect late: a tap at 1.45 s plus 0.2 s ends after the
  // button has grown, and the scene must still be the same.
  h.runFor(0.2);
  if (!c.restarts) {
    EXPECT_EQ(tapSounds(), 0);
    EXPECT_EQ(h.stage().runningScene(), scene.get());
    return;
  }
  EXPECT_EQ(tapSounds(), 1);
  auto* area = dynamic_cast<PlayArea*>(runningLayer());
  ASSERT_NE(area, nullptr) << "a new play area replaces the scene";
  EXPECT_FALSE(h.stage().inTransition());
  EXPECT_EQ(SelectedPlayArea, 3);
  EXPECT_EQ(area->levelLabel->text(), "LEVEL : 3");
}

INSTANTIATE_TEST_SUITE_P(Times, RestartPress,
                         ::testing::Values(PressCase{"WhenInputReturns", 1.1, false},
                                           PressCase{"JustBeforeItGrows", 1.45, false},
                                           PressCase{"OnceGrown", 1.7, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BackCase {
  const char* name;
  double at;
  bool leaves;
};

void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }

class LossBack : public LossPopup, public ::testing::WithParamInterface<BackCase> {};

TEST_P(LossBack, LeadsToTheLevelSelectionAtOnceChangingNothing) {
  const BackCase& c = GetParam();
  h.runFor(c.at);
  h.key(eng::KeyCode::Back);
  h.step();
  if (!c.leaves) {
    EXPECT_EQ(h.stage().runningScene(), scene.get());
    return;
  }
  EXPECT_NE(dynamic_cast<LevelScreen*>(runningLayer()), nullptr);
  EXPECT_FALSE(h.stage().inTransition());
  EXPECT_EQ(SelectedPlayArea, 3);
  EXPECT_EQ(h.store().getInt(key::LevelOpen), 5);
  EXPECT_EQ(h.store().getInt(key::TotalUndo), 2);
  // Reading 5 and 2 back would not reveal a rewrite of the same values; an empty log does, and it
  // rules out a flush too.
  EXPECT_TRUE(storeLog.empty());
}

INSTANTIATE_TEST_SUITE_P(Times, LossBack,
                         ::testing::Values(BackCase{"InTheFirstSecond", 0.9, false},
                                           BackCase{"AfterOneSecond", 1.1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
