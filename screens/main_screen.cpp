#include "screens/main_screen.hpp"

#include "app/globals.hpp"
#include "app/obj_class.hpp"
#include "engine/services/audio.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"
#include "engine/time/actions.hpp"
#include "screens/level_screen.hpp"

#ifndef CORVALEN_STORE_ADDRESS
#define CORVALEN_STORE_ADDRESS "https://play.google.com/store/apps/developer?id=Corvalen+Games"
#endif

const char* const kMoreGamesAddress = CORVALEN_STORE_ADDRESS;

namespace {

constexpr double kFadeSeconds = 0.5;
constexpr double kBreathWaitSeconds = 1.0;
constexpr double kBreathHalfSeconds = 1.0;
constexpr double kBeatWaitSeconds = 3.0;
constexpr double kBeatHalfSeconds = 0.1;

// Idle pulse: wait, shrink to 0.9 of the rest scale, grow back; endlessly.
void StartPulse(eng::Node& node, float restX, float restY, double waitSeconds, double halfSeconds) {
  node.runAction(eng::repeatForever(
      eng::sequence({eng::delay(waitSeconds), eng::scaleTo(halfSeconds, PressedScale(restX), PressedScale(restY)),
                     eng::scaleTo(halfSeconds, restX, restY)})));
}

}  // namespace

eng::RefPtr<eng::Scene> MainScreen::createScene() { return CreateSceneOf<MainScreen>(); }

float MainScreen::RestX() const { return DesignScaleX(); }
float MainScreen::RestY() const { return static_cast<float>(static_cast<double>(Scale_XY) * DesignScaleY()); }

bool MainScreen::init() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  const float rx = RestX(), ry = RestY();

  background = AddSprite(*this, "QX_BG_1.png", 384 * sx, 512 * sy, sx, sy);
  title = AddSprite(*this, "MS_Title.png", 399 * sx, 742 * sy, rx, ry);
  StartPulse(*title, rx, ry, kBreathWaitSeconds, kBreathHalfSeconds);
  soundSwitch = AddSprite(*this, isVocal ? "MS_Sound_ON.png" : "MS_Sound_Off.png", 464 * sx, 202 * sy, rx, ry);
  musicSwitch = AddSprite(*this, isMusic ? "MS_Music_ON.png" : "MS_Music_Off.png", 615 * sx, 202 * sy, rx, ry);
  moreGamesButton = AddSprite(*this, "MS_MoreGame.png", 301 * sx, 209 * sy, rx, ry);
  const float centreX = eng::Runtime::get().stage().winSize().width / 2;
  playButton = AddSprite(*this, "MS_Play.png", centreX, 432 * sy, rx, ry);
  StartPulse(*playButton, rx, ry, kBeatWaitSeconds, kBeatHalfSeconds);

  CommonTail();
  return true;
}

void MainScreen::onKeyReleased(eng::KeyCode key) {
  if (key == eng::KeyCode::Back) ObjClass::exitGame();
}

bool MainScreen::Hit(const eng::Sprite* button) const {
  return button->isVisible() && button->boundingBox().contains(touchPoint);
}

void MainScreen::onTouchEnded(const eng::Touch& touch) {
  ScreenLayer::onTouchEnded(touch);
  // Only where the touch ends counts; the first button hit in this order acts.
  if (Hit(moreGamesButton)) {
    PressMoreGames();
  } else if (Hit(playButton)) {
    PressPlay();
  } else if (Hit(musicSwitch)) {
    ToggleMusic();
  } else if (Hit(soundSwitch)) {
    ToggleSound();
  }
}

void MainScreen::PressMoreGames() {
  Tap_Sound();
  PressAnimation(*moreGamesButton, RestX(), RestY());
  ObjClass::MoreGameLink(kMoreGamesAddress);
}

void MainScreen::PressPlay() {
  // Input stays off from here on: the level selection's own gating brings it back. After a
  // fade-in the opening's Touch_Enable may still be pending; left armed it would take a second
  // Play during this one's animation.
  Touch_Disable();
  unschedule<&ScreenLayer::Touch_Enable>();
  Tap_Sound();
  PressAnimation(*playButton, RestX(), RestY(), [this] { ReplaceSceen(); });
}

void MainScreen::ToggleMusic() {
  PressAnimation(*musicSwitch, RestX(), RestY());
  // The music keeps playing at volume 0 while the switch is off.
  if (isMusic) {
    isMusic = 0;
    musicSwitch->setImage("MS_Music_Off.png");
    eng::audio::setMusicVolume(kMusicOffVolume);
  } else {
    isMusic = 1;
    musicSwitch->setImage("MS_Music_ON.png");
    eng::audio::setMusicVolume(kMusicOnVolume);
  }
  Tap_Sound();
}

void MainScreen::ToggleSound() {
  PressAnimation(*soundSwitch, RestX(), RestY());
  if (isVocal) {
    isVocal = 0;
    soundSwitch->setImage("MS_Sound_Off.png");
    eng::audio::setEffectsVolume(kEffectsOffVolume);
  } else {
    isVocal = 1;
    soundSwitch->setImage("MS_Sound_ON.png");
    eng::audio::setEffectsVolume(kEffectsOnVolume);
  }
  // After the change, so switching off ends with a practically silent tap.
  Tap_Sound();
}

void MainScreen::ReplaceSceen() {
  eng::Runtime::get().stage().replaceSceneWithFade(LevelScreen::createScene(), kFadeSeconds);
}
