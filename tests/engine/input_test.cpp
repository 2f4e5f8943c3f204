/*
 * Checks who receives touches and keys, and in what order. Tests put probes, listeners and menus
 * into the scene, send events through the harness, step it, and compare the shared log with the
 * expected calls. The log holds calls from all receivers in one sequence, so it shows order as
 * well as presence, and an empty log proves that nobody was reached. Drawing order decides who
 * comes first: what is drawn on top is asked first.
 */
#include "engine/input/input_hub.hpp"

#include <cmath>

#include "engine/scene/menu.hpp"
#include "engine/services/runtime.hpp"
#include "tests/engine/world.hpp"

using eng::Vec2;

namespace {

class Input : public test::World {
 protected:
  eng::InputHub& hub() { return h.runtime().input(); }
  // A screen listener that takes every touch and logs each phase.
  void listen(eng::Node* owner, const std::string& id, bool swallow = false) {
    // The callbacks copy id, since they outlive this call, and write to the fixture's log. began
    // returns true to take the touch, which is what makes the moved and ended calls follow.
    eng::TouchListener l;
    l.swallow = swallow;
    l.began = [this, id](const eng::Touch&) {
      log.push_back(id + ":began");
      return true;
    };
    l.moved = [this, id](const eng::Touch&) { log.push_back(id + ":moved"); };
    l.ended = [this, id](const eng::Touch&) { log.push_back(id + ":ended"); };
    hub().addTouchListener(owner, std::move(l));
  }
  // The menu sits at (0, 0), so the item's position is also its place in the parent. The item is
  // returned for changes; its parent is the menu, which is what z orders among the parent's
  // children.
  eng::RefPtr<eng::MenuItemImage> menuItem(eng::Node* parent, Vec2 at, int z = 0) {
    h.assets.overrideImage("item.png", {100, 50});
    auto item = eng::MenuItemImage::create("item.png", "item.png", [this] { log.push_back("item:action"); });
    item->setPosition(at);
    auto menu = eng::Menu::create({item});
    menu->setPosition(0, 0);
    parent->addChild(menu, z);
    return item;
  }
};

TEST_F(Input, EventsWhileTheSwitchIsOffAreLostNotQueued) {
  auto p = addProbe();
  listen(p.get(), "p");
  // Only the beginning falls in the time the hub is off. If events were held back, switching on
  // again would deliver p:began and then p:ended.
  hub().setEnabled(false);
  h.touchDown({10, 10});
  h.step();
  hub().setEnabled(true);
  h.touchUp({10, 10});  // its beginning was lost, so the end reaches nobody
  h.step();
  EXPECT_TRUE(log.empty());
}

TEST_F(Input, ATouchThatEndsWhileOffLosesItsEnd) {
  auto p = addProbe();
  listen(p.get(), "p");
  h.touchDown({10, 10});
  h.step();
  hub().setEnabled(false);
  h.touchUp({10, 10});
  h.step();
  hub().setEnabled(true);
  // An extra step after switching on gives a held-back end the chance to show up. A listener
  // therefore cannot count on an ended for every began.
  h.step();
  EXPECT_EQ(log, (std::vector<std::string>{"p:began"}));
}

// above leads by its z of 5. child is drawn after its parent below, so it is on top of it and is
// asked first, although both lie in the same branch.
TEST_F(Input, TopmostFirstAndMovedOnlyToListenersThatGotTheBegan) {
  auto below = addProbe("below");
  auto above = addProbe("above", nullptr, 5);
  auto child = addProbe("child", below.get());
  listen(below.get(), "below");
  listen(above.get(), "above");
  listen(child.get(), "child");
  h.touchDown({10, 10});
  h.step();
  // Added while the finger is down, on the topmost node. It never saw this touch begin, so it must
  // get no moved, and the others' order must not change.
  eng::TouchListener late;
  late.began = [](const eng::Touch&) { return true; };
  late.moved = [this](const eng::Touch&) { log.push_back("late:moved"); };
  hub().addTouchListener(above.get(), std::move(late));
  h.touchMove({12, 12});
  h.touchUp({12, 12});
  h.step();
  EXPECT_EQ(log, (std::vector<std::string>{"above:began", "child:began", "below:began", "above:moved", "child:moved",
                                           "below:moved", "above:ended", "child:ended", "below:ended"}));
}

// A NaN global z (a bad animation value) ranks below every number, its owners among
// themselves drawn later first; the others keep their order, and sorting them reads nothing
// out of range (the owners are enough for the sort's insertion pass to run unguarded).
TEST_F(Input, NanGlobalZRanksLastAndLeavesTheOthersInOrder) {
  constexpr int kOwners = 40;
  // Every seventh owner from 3 on is NaN; the rest get i % 4, as i * 5 leaves the same remainder:
  // 5 gives 1, 6 gives 2.
  auto zOf = [](int i) { return i % 7 == 3 ? std::nanf("") : static_cast<float>((i * 5) % 4); };
  std::vector<eng::RefPtr<test::Probe>> owners;
  for (int i = 0; i < kOwners; ++i) {
    owners.push_back(addProbe());
    owners.back()->setGlobalZOrder(zOf(i));
    listen(owners.back().get(), "p" + std::to_string(i));
  }
  h.touchDown({10, 10});
  h.step();
  // Built by plain loops instead of a sort, so that NaN cannot upset the expectation itself.
  // Within one z the later owner comes first: the log starts with p39, p35, then p27, because 31
  // is NaN. NaN equals no z, so those owners are left to the second loop, p38 down to p3.
  std::vector<std::string> expected;
  for (int z = 3; z >= 0; --z)
    for (int i = kOwners - 1; i >= 0; --i)
      if (zOf(i) == static_cast<float>(z)) expected.push_back("p" + std::to_string(i) + ":began");
  for (int i = kOwners - 1; i >= 0; --i)
    if (std::isnan(zOf(i))) expected.push_back("p" + std::to_string(i) + ":began");
  EXPECT_EQ(log, expected);
}

TEST_F(Input, MenuSwallowsTouchesOnItsItemsOnly) {
  auto screen = addProbe("screen");
  listen(screen.get(), "screen");
  // At z 1 the menu is above the screen probe and is asked first. It takes the tap on its item, so
  // the screen logs nothing for it, but lets the one at (600, 600) through.
  menuItem(scene.get(), {200, 200}, 1);
  h.tap({200, 200});  // on the item
  h.step();
  h.tap({600, 600});  // off the item
  h.step();
  EXPECT_EQ(log, (std::vector<std::string>{"item:action", "screen:began", "screen:ended"}));
}

TEST_F(Input, PressThatEndsOffTheItemDoesNothing) {
  menuItem(scene.get(), {200, 200});
  h.touchDown({200, 200});
  h.step();
  // The press was on the item, but the action depends on where the finger is at release.
  h.touchMove({500, 500});
  h.touchUp({500, 500});
  h.step();
  EXPECT_TRUE(log.empty());
}

// The state of an item and its menu, and whether the item should take a tap at its centre.
struct ItemState {
  const char* name;
  float scale;
  bool visible;
  bool menuVisible;
  bool takes;
};

// Derives from Input to reuse its helpers and log, and adds only the parameter.
class MenuItemStates : public Input, public ::testing::WithParamInterface<ItemState> {};

TEST_P(MenuItemStates, OnlyAVisibleInvertibleItemTakesTheTouch) {
  const ItemState c = GetParam();
  auto screen = addProbe("screen");
  listen(screen.get(), "screen");
  // The menu lies above the screen listener, so a touch it refuses falls through and logs
  // screen:began first.
  auto item = menuItem(scene.get(), {200, 200}, 1);
  item->setScale(c.scale);
  item->setVisible(c.visible);
  item->parent()->setVisible(c.menuVisible);
  h.tap({200, 200});
  h.step();
  EXPECT_EQ(log.front(), c.takes ? "item:action" : "screen:began");
}

// A hidden menu blocks its item although the item itself is visible. Scale 0 blocks it because no
// point can be mapped back into the item.
INSTANTIATE_TEST_SUITE_P(Cases, MenuItemStates,
                         ::testing::Values(ItemState{"Plain", 1, true, true, true},
                                           ItemState{"ScaleZero", 0, true, true, false},
                                           ItemState{"Hidden", 1, false, true, false},
                                           ItemState{"MenuHidden", 1, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Input, SecondFingerOnAMenuBusyWithAnotherIsSwallowed) {
  auto screen = addProbe("screen");
  listen(screen.get(), "screen");
  menuItem(scene.get(), {200, 200}, 1);
  h.touchDown({200, 200}, 0);
  // Both fingers land on the item while the first still holds it. The second must neither reach
  // the screen below nor, on release, run the action; only the first finger's release does, hence
  // a single entry.
  h.touchDown({210, 205}, 1);
  h.step();
  h.touchUp({210, 205}, 1);
  h.touchUp({200, 200}, 0);
  h.step();
  EXPECT_EQ(log, (std::vector<std::string>{"item:action"}));
}

TEST_F(Input, BackKeyReachesEveryEnabledLayerTopmostFirstOnRelease) {
  auto low = addProbe("low");
  auto high = addProbe("high", nullptr, 3);
  // Drawn above the other two but never switched on, so it must stay out of the log: being on top
  // is not enough to get keys.
  auto off = addProbe("off", nullptr, 4);
  low->setBackKeyEnabled(true);
  high->setBackKeyEnabled(true);
  high->setBackKeyEnabled(true);  // a second switch-on registers once
  // The press alone calls nobody; the layers hear of the key when it is released. Unlike a touch
  // on a menu, the key is not used up by the first layer, and low still gets it.
  h.keyDown(eng::KeyCode::Back);
  h.step();
  EXPECT_TRUE(log.empty());
  h.keyUp(eng::KeyCode::Back);
  h.step();
  EXPECT_EQ(log, (std::vector<std::string>{"high:key6", "low:key6"}));
  (void)off;
}

TEST_F(Input, PausedSceneBeneathAPushedOneReceivesNothing) {
  auto p = addProbe("beneath");
  listen(p.get(), "beneath");
  p->setBackKeyEnabled(true);
  auto top = eng::Scene::create();
  h.stage().pushScene(top);
  // A step lets the pushed scene take over before any event is sent. The probe's touch listener
  // and back key stay registered, so the silence comes from its scene being paused.
  h.step();
  h.tap({10, 10});
  h.key(eng::KeyCode::Back);
  h.step(2);
  EXPECT_TRUE(log.empty());
}

TEST_F(Input, RemovedListenerGetsNoFurtherCalls) {
  auto a = addProbe("a", nullptr, 2);
  auto b = addProbe("b");
  eng::TouchListener l;
  // b is due for this same touch, as it lies under a. Removing it here, in the middle of the
  // delivery, must cancel its turn at once and not only from the next touch on.
  l.began = [&](const eng::Touch&) {
    log.push_back("a:began");
    b->removeFromParent();
    return true;
  };
  hub().addTouchListener(a.get(), std::move(l));
  listen(b.get(), "b");
  h.tap({10, 10});
  h.step();
  EXPECT_EQ(log, (std::vector<std::string>{"a:began"}));
}

}  // namespace
