#pragma once
// A button drawn from an image that reports began, moved, ended and cancelled presses.
// Ended comes only when the press is released on the button; otherwise cancelled.
#include <functional>

#include "engine/input/touch.hpp"
#include "engine/scene/sprite.hpp"

namespace eng {

enum class ButtonEvent { Began, Moved, Ended, Cancelled };

class ImageButton : public Sprite {
 public:
  static RefPtr<ImageButton> create(std::string_view normal, std::string_view pressed = {});
  // Replaces the normal (and pressed) image; the button takes the new size.
  void setImages(std::string_view normal, std::string_view pressed = {});
  void setCallback(std::function<void(ImageButton&, ButtonEvent)> callback) { callback_ = std::move(callback); }
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  bool isPressed() const { return pressed_; }
  // True when the drawing-space point lies on the visible, enabled button.
  bool hits(Vec2 drawingPoint) const;
  void onEnter() override;
  void cleanup() override;

  // Press handling, also driven by a scroll view for the buttons it holds.
  bool pressBegan(const Touch& t);
  void pressMoved(const Touch& t);
  void pressEnded(const Touch& t);
  void pressCancelled();

 protected:
  ImageButton() = default;

 private:
  void emit(ButtonEvent e);
  std::string normal_, pressedImage_;
  std::function<void(ImageButton&, ButtonEvent)> callback_;
  bool enabled_ = true;
  bool pressed_ = false;
  bool listening_ = false;
};

}  // namespace eng
