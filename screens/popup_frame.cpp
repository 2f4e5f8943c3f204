/*
 * Assembles the common base of a popup: a root layer for the content and, if the table row asks
 * for one, a dimmer behind it. BuildFrame runs first in a popup's init, because the content is
 * then added to popupRoot. The row's opening decides how the root reaches its rest scale, and the
 * two scale functions give that scale for both the frame and popups that animate the root later.
 */
#include "screens/popup_frame.hpp"

#include "app/globals.hpp"
#include "engine/time/actions.hpp"

namespace {

constexpr double kSlideSeconds = 0.5;
constexpr float kSlideStartY = 1200;
constexpr float kRaiseY = 50;
constexpr double kPopStepSeconds = 0.1;
constexpr double kPopOvershoot = 1.5;
constexpr float kDimmerScale = 2;

float rounded(double v) { return static_cast<float>(v); }

}  // namespace

float PopupRootScaleX(float f) { return rounded(static_cast<double>(f) * DesignScaleX()); }

// With f 1.2, a design scale of 1 and Scale_XY 0.9 the result is 1.08, while x stays at 1.2.
float PopupRootScaleY(float f) {
  return rounded(static_cast<double>(f) * DesignScaleY() * static_cast<double>(Scale_XY));
}

void PopupLayer::ClosePopup() { removeFromParent(); }

void PopupLayer::BuildFrame(const PopupFrame& frame) {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  auto buildDimmer = [&](eng::Node& parent) {
    eng::RefPtr<eng::MenuItemImage> item = eng::MenuItemImage::create("BlackBG.png", "BlackBG.png");
    item->setScale(kDimmerScale * sx, kDimmerScale * sy);
    item->setOpacity(frame.dimmerOpacity);
    eng::RefPtr<eng::Menu> menu = eng::Menu::create({item});
    menu->setPosition(384 * sx, 512 * sy);
    parent.addChild(menu, 0);
    dimmerItem = item.get();
    dimmerMenu = menu.get();
  };
  // The how-to-play popup lays its dimmer first, beneath the root.
  if (frame.dimmer == PopupFrame::Dimmer::OnPopup && frame.opening == PopupFrame::Opening::SlideDown)
    buildDimmer(*this);

  eng::RefPtr<eng::Layer> root = eng::Layer::create();
  addChild(root, 2);
  popupRoot = root.get();
  const float fx = PopupRootScaleX(frame.scale), fy = PopupRootScaleY(frame.scale);
  switch (frame.opening) {
    case PopupFrame::Opening::SlideDown:
      root->setPosition(0, kSlideStartY * sy);
      root->runAction(eng::easeBackOut(eng::moveTo(kSlideSeconds, {0, 0})));
      root->setScale(fx, fy);
      break;
    case PopupFrame::Opening::Raised:
      // The slide to (0, 0) starts where the root already is, so it moves nothing and the
      // root keeps the raise (in plain units) that follows it.
      root->runAction(eng::easeBackOut(eng::moveTo(kSlideSeconds, {0, 0})));
      root->setPositionY(root->position().y + kRaiseY);
      root->setScale(fx, fy);
      break;
    // At design scale 1 the pause row goes from 0 to 1.5 in 0.1 s, then settles at 1.3 in another
    // 0.1 s.
    case PopupFrame::Opening::PopIn:
      root->setScale(0);
      root->runAction(eng::sequence({eng::scaleTo(kPopStepSeconds, PopupRootScaleX(static_cast<float>(kPopOvershoot)),
                                                  PopupRootScaleY(static_cast<float>(kPopOvershoot))),
                                     eng::scaleTo(kPopStepSeconds, fx, fy)}));
      break;
    case PopupFrame::Opening::None:
      root->setScale(fx, fy);
      break;
  }
  // A dimmer on the root takes on the root's scale and movement; one on the popup keeps its own,
  // at z 0 under the root's 2.
  if (frame.dimmer == PopupFrame::Dimmer::OnRoot) buildDimmer(*root);
  if (frame.dimmer == PopupFrame::Dimmer::OnPopup && frame.opening != PopupFrame::Opening::SlideDown)
    buildDimmer(*this);
}
