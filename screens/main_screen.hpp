#pragma once
// The main menu.
#include "app/screen_template.hpp"

class MainScreen : public ScreenLayer {
 public:
  static eng::RefPtr<eng::Scene> createScene();
  bool init() override;
  void onKeyReleased(eng::KeyCode key) override;
};
