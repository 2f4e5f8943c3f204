// The theme picker's two ways out meeting in one frame: the back key wins over the close
// button's deferred pop, so the paused level never comes back behind the level selection.
#include <gtest/gtest.h>

#include "app/globals.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/stage/stage.hpp"
#include "screens/level_screen.hpp"
#include "screens/theme_selection.hpp"
#include "tests/app/game_world.hpp"

namespace {

class PickerLeaving : public test::GameWorld {
 protected:
  PickerLeaving() {
    Scale_XY = 0.8f;
    h.store().setBool("Theme_UnLock_1", true);
    SelectedTheme = 1;
    // A scene beneath, as the paused level is, and the picker pushed over it.
    h.stage().runWithScene(eng::Scene::create());
    h.stage().pushScene(Theme_Selection::createScene());
    h.step();
    picker = dynamic_cast<Theme_Selection*>(h.stage().runningScene()->children().front().get());
    h.runFor(2.0);  // input and the back key on
  }
  eng::Node* top() {
    return h.stage().runningScene()->children().empty() ? nullptr : h.stage().runningScene()->children().front().get();
  }
  Theme_Selection* picker = nullptr;
};

TEST_F(PickerLeaving, BackKeyInTheFrameTheCloseAnimationEndsLeadsToTheLevelSelection) {
  ASSERT_NE(picker, nullptr);
  const eng::Vec2 close = picker->closeButton->parent()->toDrawingSpace(picker->closeButton->position());
  h.touchDown(close);
  h.step();
  h.touchUp(close);
  h.step();  // the press ends: 0.2 s of animation, then the close
  h.step(10);
  ASSERT_EQ(picker->closeButton->runningActionCount(), 1);
  h.key(eng::KeyCode::Back);
  h.step();  // the back key first, then the animation's last step, in the same frame
  EXPECT_EQ(h.stage().depth(), 1u);
  EXPECT_NE(dynamic_cast<LevelScreen*>(top()), nullptr);
  h.runFor(1.0);
  EXPECT_TRUE(h.runtime().input().isEnabled()) << "the level selection's gating brings input back";
}

}  // namespace
