#pragma once
// Image menu items and the menu that holds them. A menu takes and swallows every touch that
// begins on one of its items, with or without an action.
#include <functional>
#include <vector>

#include "engine/input/touch.hpp"
#include "engine/scene/sprite.hpp"

namespace eng {

class MenuItemImage : public Sprite {
 public:
  static RefPtr<MenuItemImage> create(std::string_view normal, std::string_view selected,
                                      std::function<void()> action = {});
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  // Shows the selected image while pressed.
  void select();
  void unselect();
  void activate();
  // True when the drawing-space point lies on the item's content (edges included).
  bool hits(Vec2 drawingPoint) const;

 protected:
  MenuItemImage() = default;

 private:
  std::string normal_, selected_image_;
  std::function<void()> action_;
  bool enabled_ = true;
  bool selected_ = false;
};

class Menu : public Node {
 public:
  // A window-sized menu placed by its lower-left corner, at the window centre until moved.
  static RefPtr<Menu> create(std::vector<RefPtr<MenuItemImage>> items = {});
  void addItem(RefPtr<MenuItemImage> item) { addChild(std::move(item)); }
  void onEnter() override;
  void cleanup() override;

 protected:
  Menu();

 private:
  MenuItemImage* itemAt(Vec2 p) const;
  bool began(const Touch& t);
  void moved(const Touch& t);
  void ended(const Touch& t);
  void cancelled(const Touch& t);
  RefPtr<MenuItemImage> selected_;
  int trackedTouch_ = -1;
  bool listening_ = false;
};

}  // namespace eng
