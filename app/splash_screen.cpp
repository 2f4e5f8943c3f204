/*
 * Shows two copies of the splash picture, then hands over to the main menu by a timer set in init.
 * The layer itself is squeezed vertically, so the children's scales must be read together with the
 * layer's. Input is switched off here, and nothing in this class switches it on again.
 */
#include "app/splash_screen.hpp"

#include "app/globals.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"
#include "screens/main_screen.hpp"

namespace {
// Each product formed in double precision, rounded once to single precision.
float times(float a, double b) { return static_cast<float>(static_cast<double>(a) * b); }
}  // namespace

eng::RefPtr<eng::Scene> Splace_Screen::createScene() { return CreateSceneOf<Splace_Screen>(); }

bool Splace_Screen::init() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  eng::RefPtr<eng::Sprite> splash = eng::Sprite::create("SpaceScreenPortrait.png");
  splash->setPosition(384 * sx, 512 * sy);
  splash->setScale(sx, sy);
  addChild(splash);
  splashImage = splash.get();

  eng::RefPtr<eng::Sprite> overlay = eng::Sprite::create("SpaceScreenPortrait.png");
  overlay->setPosition(384 * sx, 512 * sy);
  overlay->setScale(sx, times(sy, 0.85));
  addChild(overlay);
  overlayImage = overlay.get();

  setPosition(0, 113 * sy);
  setScaleY(times(scaleY(), 0.78));
  // Offsets the layer's 0.78: 0.78 * 1.285 is about 1.002, so the splash keeps nearly its full
  // height, while the overlay ends at 0.85 * 0.78 = 0.663.
  splashImage->setScaleY(times(splashImage->scaleY(), 1.285));

  scheduleOnce<&Splace_Screen::Goto_MainScreen>(2.0);
  RegisterTouchListener();
  eng::Runtime::get().input().setEnabled(false);
  return true;
}

void Splace_Screen::Goto_MainScreen() { eng::Runtime::get().stage().replaceScene(MainScreen::createScene()); }
