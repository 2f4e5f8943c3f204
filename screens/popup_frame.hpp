#pragma once
// The frame every popup shares: a window-sized root that carries the content with the
// popup's scale and opening, and a dimmer beneath it that takes every touch begun on it.
#include <cstdint>

#include "app/screen_template.hpp"
#include "engine/scene/menu.hpp"

// One row of the popup frame table.
struct PopupFrame {
  enum class Opening { None, SlideDown, PopIn, Raised };
  float scale;  // F: the root's scale is (F, F x Scale_XY)
  Opening opening;
  std::uint8_t dimmerOpacity;
  enum class Dimmer { OnRoot, OnPopup, None } dimmer;
};

inline constexpr PopupFrame kHowToPlayFrame{1.2f, PopupFrame::Opening::SlideDown, 230, PopupFrame::Dimmer::OnPopup};
inline constexpr PopupFrame kWinFrame{1.2f, PopupFrame::Opening::None, 200, PopupFrame::Dimmer::OnRoot};
inline constexpr PopupFrame kLossFrame{1.2f, PopupFrame::Opening::None, 230, PopupFrame::Dimmer::OnRoot};
inline constexpr PopupFrame kGiftFrame{1.2f, PopupFrame::Opening::Raised, 230, PopupFrame::Dimmer::OnPopup};
inline constexpr PopupFrame kPauseFrame{1.3f, PopupFrame::Opening::PopIn, 230, PopupFrame::Dimmer::OnPopup};
inline constexpr PopupFrame kThemePickerFrame{1.3f, PopupFrame::Opening::None, 0, PopupFrame::Dimmer::None};

// Z-orders at which screens add their popups.
inline constexpr int kPopupZ = 1000;
inline constexpr int kTopPopupZ = 10000;

// A screen-template layer built on the frame: its root, its dimmer and its way of closing.
class PopupLayer : public ScreenLayer {
 public:
  // Removes the popup from its parent at once, with clean-up; the screen beneath goes on.
  void ClosePopup();

  eng::Layer* popupRoot = nullptr;
  eng::MenuItemImage* dimmerItem = nullptr;
  eng::Menu* dimmerMenu = nullptr;

 protected:
  // The frame steps at the start of a popup's initialisation, by its table row.
  void BuildFrame(const PopupFrame& frame);
};

// The root's scale on one axis: F times the design scale, and on y also times Scale_XY,
// formed in double precision and rounded once.
float PopupRootScaleX(float f);
float PopupRootScaleY(float f);

// Builds a popup of class T (zeroed, touch point (0, 0), initialised) and adds it to the
// parent at the z-order; returns it.
template <class T>
T* OpenPopupOver(eng::Node& parent, int z) {
  eng::RefPtr<T> popup = BuildLayer<T>();
  parent.addChild(popup, z);
  return popup.get();
}
