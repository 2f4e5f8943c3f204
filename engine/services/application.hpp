#pragma once
// The application object the engine finds through this base: its life hooks in the order the
// platform calls them.
#include <string_view>

#include "engine/stage/view.hpp"

namespace eng {

class Application {
 public:
  Application();
  virtual ~Application();
  // The running application, or null.
  static Application* current();

  // Asked before the drawing context exists (possibly on another thread).
  virtual View::Attributes contextAttributes() const { return {}; }
  // Once, on the game thread, after the engine has a game view.
  virtual bool didFinishLaunching() = 0;
  virtual void didEnterBackground() {}
  virtual void willEnterForeground() {}

  // Opens an address in the system browser or store.
  bool openUrl(std::string_view address);
};

}  // namespace eng
