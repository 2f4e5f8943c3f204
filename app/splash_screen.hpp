#pragma once
// The splash screen: the splash picture for 2.0 s, then the main menu; no input meanwhile.
#include "app/screen_template.hpp"
#include "engine/scene/sprite.hpp"

class Splace_Screen : public ScreenLayer {
 public:
  static eng::RefPtr<eng::Scene> createScene();
  bool init() override;
  // Replaces the running scene by a new main menu, at once.
  void Goto_MainScreen();

  eng::Sprite* overlayImage = nullptr;  // drawn above the splash image
  eng::Sprite* splashImage = nullptr;
};
