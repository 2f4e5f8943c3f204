#pragma once
// The main menu: the first theme's background, the title, Play, more games and the music and
// sound switches; its back key asks the host for the exit confirmation.
#include "app/screen_template.hpp"
#include "engine/scene/sprite.hpp"

// Engine volumes behind the main menu's switches.
inline constexpr float kMusicOnVolume = 0.1f;
inline constexpr float kMusicOffVolume = 0.0f;
inline constexpr float kEffectsOnVolume = 1.0f;
// Practically silent rather than 0, as the sound switch has always set it.
inline constexpr float kEffectsOffVolume = 0.00001f;

// The address the more-games button opens (a build setting).
extern const char* const kMoreGamesAddress;

class MainScreen : public ScreenLayer {
 public:
  // A new scene holding one new main menu.
  static eng::RefPtr<eng::Scene> createScene();
  // Builds the six sprites with their idle animations, then the common tail; always true.
  bool init() override;
  // The back key asks the host for its exit confirmation.
  void onKeyReleased(eng::KeyCode key) override;
  // Presses the first button whose current box holds the point where the touch ended.
  void onTouchEnded(const eng::Touch& touch) override;
  // Fades over 0.5 s to a new level selection (the end of the Play press).
  void ReplaceSceen();

  // Non-owning: the layer's children.
  eng::Sprite* background = nullptr;
  eng::Sprite* title = nullptr;
  eng::Sprite* soundSwitch = nullptr;
  eng::Sprite* musicSwitch = nullptr;
  eng::Sprite* moreGamesButton = nullptr;
  eng::Sprite* playButton = nullptr;

 private:
  void PressMoreGames();
  void PressPlay();
  void ToggleMusic();
  void ToggleSound();
  // True when the button is visible and its current box holds the touch point.
  bool Hit(const eng::Sprite* button) const;
  // Rest scale of the title and the buttons: (1, Scale_XY) times the design scale.
  float RestX() const;
  float RestY() const;
};
