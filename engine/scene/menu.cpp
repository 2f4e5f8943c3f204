/*
 * Lets one finger at a time press image items: the item under it shows as selected, and lifting
 * the finger there activates it. began claims a touch and stores its id in trackedTouch_, where -1
 * means none; moved, ended and cancelled ignore other ids, so a second finger cannot disturb
 * selected_.
 */
#include "engine/scene/menu.hpp"

#include "engine/scene/touch_listening.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"

namespace eng {

RefPtr<MenuItemImage> MenuItemImage::create(std::string_view normal, std::string_view selected,
                                            std::function<void()> action) {
  RefPtr<MenuItemImage> item(new MenuItemImage());
  item->normal_ = std::string(normal);
  item->selected_image_ = std::string(selected.empty() ? normal : selected);
  item->action_ = std::move(action);
  item->setImage(item->normal_);
  return item;
}

void MenuItemImage::select() {
  selected_ = true;
  setImage(selected_image_);
}

void MenuItemImage::unselect() {
  selected_ = false;
  setImage(normal_);
}

void MenuItemImage::activate() {
  if (!enabled_ || !action_) return;
  // The action may replace itself or remove this item from its menu, so the copy and the extra
  // reference last until it returns.
  auto action = action_;
  RefPtr<Node> keep(this);
  action();
}

bool MenuItemImage::hits(Vec2 p) const {
  if (!isVisibleInTree() || !enabled_) return false;
  auto local = toNodeSpace(p);
  if (!local) return false;
  return Rect{{0, 0}, contentSize()}.contains(*local);
}

Menu::Menu() {
  setPositionIsCorner(true);
  const Size win = Runtime::get().stage().winSize();
  setContentSize(win);
  // This places the lower-left corner, not the middle: in a 960 x 640 window the menu's origin
  // lies at (480, 320), so an item at (0, 0) has its anchor at the window centre.
  setPosition(win.width / 2, win.height / 2);
}

RefPtr<Menu> Menu::create(std::vector<RefPtr<MenuItemImage>> items) {
  RefPtr<Menu> menu(new Menu());
  for (auto& item : items) menu->addChild(item);
  return menu;
}

void Menu::onEnter() {
  Node::onEnter();
  listenToTouches<&Menu::began, &Menu::moved, &Menu::ended, &Menu::cancelled>(this, listening_);
}

void Menu::cleanup() {
  Node::cleanup();
  // Node::cleanup has removed the touch listeners; with the flag cleared, a later onEnter
  // registers them again.
  listening_ = false;
  trackedTouch_ = -1;
  selected_ = nullptr;
}

MenuItemImage* Menu::itemAt(Vec2 p) const {
  // Topmost item first: the reverse of the drawing order.
  const std::vector<Node*> order = childrenInDrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (auto* item = dynamic_cast<MenuItemImage*>(*it); item && item->hits(p)) return item;
  return nullptr;
}

bool Menu::began(const Touch& t) {
  if (!isVisibleInTree()) return false;
  MenuItemImage* item = itemAt(t.location);
  if (!item) return false;
  if (trackedTouch_ >= 0) return true;  // a second finger on an item is swallowed and ignored
  trackedTouch_ = t.id;
  selected_ = item;
  item->select();
  return true;
}

void Menu::moved(const Touch& t) {
  if (t.id != trackedTouch_) return;
  // Null off every item: sliding away leaves nothing selected while the touch stays tracked, and
  // sliding onto any item selects that one.
  MenuItemImage* item = itemAt(t.location);
  if (item == selected_.get()) return;
  if (selected_) selected_->unselect();
  selected_ = item;
  if (item) item->select();
}

void Menu::ended(const Touch& t) {
  if (t.id != trackedTouch_) return;
  // Tracking is cleared before the action runs, so the action may remove or clean up this menu. An
  // item hidden or disabled during the press is not found by itemAt and stays inactive.
  trackedTouch_ = -1;
  RefPtr<MenuItemImage> item = selected_;
  selected_ = nullptr;
  if (!item) return;
  item->unselect();
  if (itemAt(t.location) == item.get()) item->activate();
}

void Menu::cancelled(const Touch& t) {
  if (t.id != trackedTouch_) return;
  trackedTouch_ = -1;
  if (selected_) selected_->unselect();
  selected_ = nullptr;
}

}  // namespace eng
