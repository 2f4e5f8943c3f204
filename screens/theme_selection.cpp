/*
 * Shows six theme buttons, lets the player select an unlocked one and unlocks a locked one through
 * a rewarded video. All buttons report to onButtonClick, which tells them apart by tag. A locked
 * theme is remembered in pendingTheme while the video runs, and GrantReward then unlocks and
 * selects it. SelectedTheme is shared with the rest of the program and saved on each selection.
 * The picker is left by popping its scene, or by the back key, which replaces all scenes with the
 * level selection.
 */
#include "screens/theme_selection.hpp"

#include <cstdio>
#include <string>

#include "app/globals.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/particles.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"
#include "engine/time/actions.hpp"
#include "screens/level_screen.hpp"

namespace {

// One step below opaque is invisible to the eye but marks the button as locked: onButtonClick
// compares against exactly this value, so another opacity on a locked button would make it
// selectable without a video.
constexpr std::uint8_t kLockedOpacity = 254;
constexpr std::uint8_t kUnlockedOpacity = 255;
constexpr float kLowerLockDrop = 30;
constexpr double kRootMoveSeconds = 0.5;
constexpr double kGrantWaitSeconds = 0.5;
constexpr double kGrantGrowSeconds = 0.5;
constexpr int kSparkleZ = 2;

// Centre of each theme button on the popup root, by theme number.
constexpr eng::Vec2 kThemeGrid[kThemeCount + 1] = {
    {0, 0}, {233, 627}, {388, 627}, {538, 627}, {233, 413}, {388, 413}, {538, 413},
};

std::string Numbered(const char* format, int n) {
  char name[48];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

std::string ThemeImage(int theme) { return Numbered("Theme_Item_%d.png", theme); }
std::string SelectedThemeImage(int theme) { return Numbered("Theme_Item_Selected_%d.png", theme); }
std::string UnlockKey(int theme) { return Numbered(key::ThemeUnlockFormat, theme); }

bool IsTheme(int n) { return n >= 1 && n <= kThemeCount; }

}  // namespace

// A stored 0 or 7 gives 1, so the result can index the theme arrays, whose slot 0 stays unused.
int UsableTheme(int stored) { return IsTheme(stored) ? stored : 1; }

eng::RefPtr<eng::Scene> Theme_Selection::createScene() { return CreateSceneOf<Theme_Selection>(); }

bool Theme_Selection::init() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  BuildFrame(kThemePickerFrame);
  // The frame's back-out move; the root already stands at (0, 0), so nothing moves.
  popupRoot->runAction(eng::easeBackOut(eng::moveTo(kRootMoveSeconds, {0, 0})));

  eng::RefPtr<eng::Sprite> panel = eng::Sprite::create("Theme_Popup.png");
  panel->setPosition(385 * sx, 580 * sy);
  panel->setScale(sx, sy);
  popupRoot->addChild(panel);
  popupPanel = panel.get();

  auto onClick = [this](eng::ImageButton& sender, eng::ButtonEvent event) { onButtonClick(sender, event); };
  auto makeButton = [&](const std::string& image, int tag) {
    eng::RefPtr<eng::ImageButton> b = eng::ImageButton::create(image, image);
    b->setTag(tag);
    b->setScale(sx, sy);
    b->setCallback(onClick);
    return b;
  };

  for (int n = 1; n <= kThemeCount; ++n) {
    eng::RefPtr<eng::ImageButton> item = makeButton(ThemeImage(n), n);
    item->setPosition(kThemeGrid[n].x * sx, kThemeGrid[n].y * sy);
    const eng::Size size = item->contentSize();

    // Both lock images carry the theme's own tag and callback, so a press on a lock acts like a
    // press on the theme beneath it.
    eng::RefPtr<eng::ImageButton> centre = makeButton("Theme_Lock_1.png", n);
    centre->setPosition(size.width / 2, size.height / 2);
    centre->setVisible(false);
    item->addChild(centre);
    eng::RefPtr<eng::ImageButton> lower = makeButton("Theme_Lock_2.png", n);
    // The drop is in the item's own units, as the lock is its child: an item 200 high puts this
    // lock at y 70.
    lower->setPosition(size.width / 2, size.height / 2 - kLowerLockDrop);
    lower->setVisible(false);
    item->addChild(lower);
    popupRoot->addChild(item);

    themeItem[n] = item.get();
    lockCentre[n] = centre.get();
    lockLower[n] = lower.get();
    if (!StoredBool(UnlockKey(n).c_str())) {
      item->setOpacity(kLockedOpacity);
      centre->setVisible(true);
      lower->setVisible(true);
    }
  }
  // The shared value comes from the store; one outside 1 to 6 shows theme 1.
  SelectedTheme = UsableTheme(SelectedTheme);
  // The highlight needs the loop above to have filled themeItem.
  themeItem[SelectedTheme]->setImages(SelectedThemeImage(SelectedTheme), SelectedThemeImage(SelectedTheme));

  eng::RefPtr<eng::ImageButton> close = makeButton("SS_Close.png", kThemeCloseTag);
  close->setPosition(630 * sx, 868 * sy);
  popupRoot->addChild(close);
  closeButton = close.get();

  BuildLoadingOverlay();
  CommonTail();
  return true;
}

void Theme_Selection::onButtonClick(eng::ImageButton& sender, eng::ButtonEvent event) {
  if (event != eng::ButtonEvent::Ended) return;
  eng::logLine("Button clicked ENDED");
  // Tags 1 to 6 pass through unchanged. kThemeCloseTag must stay below 100 to be matched here, and
  // outside 1 to 6 or it would hide a theme.
  const int n = sender.tag() % 100;
  if (n == kThemeCloseTag) {
    PressAnimation(
        *closeButton, DesignScaleX(), DesignScaleY(), [this] { CloseThemePicker(); }, eng::RefPtr<eng::Ref>(this));
  } else if (!IsTheme(n)) {
    return;
  } else if (themeItem[n]->opacity() == kLockedOpacity) {
    // Set before the video is requested, since GrantReward learns from it which theme to unlock.
    pendingTheme = n;
    Replace_Video();
  } else {
    SelectTheme(n);
  }
}

// Expects a number from 1 to 6, which both callers have checked. Every button goes back to its
// plain image first, so the previous choice loses its highlight without being tracked.
void Theme_Selection::SelectTheme(int theme) {
  SelectedTheme = theme;
  StoreInt(key::SelectedTheme, theme);
  for (int i = 1; i <= kThemeCount; ++i) themeItem[i]->setImages(ThemeImage(i), ThemeImage(i));
  themeItem[SelectedTheme]->setImages(SelectedThemeImage(SelectedTheme), SelectedThemeImage(SelectedTheme));
}

void Theme_Selection::GrantReward() {
  const int p = pendingTheme;
  if (!IsTheme(p)) return;  // a grant always follows a request, which names a theme
  StoreBool(UnlockKey(p).c_str(), true);
  // Full opacity is what lifts the lock for later presses in this picker; the stored flag does so
  // for pickers built afterwards.
  themeItem[p]->setOpacity(kUnlockedOpacity);
  lockLower[p]->setVisible(false);
  lockCentre[p]->setVisible(false);
  SelectTheme(p);

  eng::ImageButton* granted = themeItem[SelectedTheme];
  // The button vanishes at once, waits 0.5 s and grows back by 1.0 s. The second sequence runs
  // alongside the first, so the sparkles start just as the growth does.
  granted->setScale(0);
  const float restX = DesignScaleX(), restY = DesignScaleY();
  granted->runAction(
      eng::sequence({eng::delay(kGrantWaitSeconds), eng::easeBackOut(eng::scaleTo(kGrantGrowSeconds, restX, restY))}));
  granted->runAction(eng::sequence(
      {eng::delay(kGrantWaitSeconds), eng::call([this] { SparkleSelectedTheme(); }, eng::RefPtr<eng::Ref>(this))}));
}

void Theme_Selection::SparkleSelectedTheme() {
  eng::RefPtr<eng::ParticleEmitter> sparkles = eng::ParticleEmitter::create("sparkles.plist");
  // The emitter joins popupRoot, the button's own parent, so the position needs no conversion; z 2
  // draws it above the buttons, which have the default order.
  sparkles->setPosition(themeItem[UsableTheme(SelectedTheme)]->position());
  sparkles->setScale(DesignScaleX(), DesignScaleY());
  popupRoot->addChild(sparkles, kSparkleZ);
}

void Theme_Selection::CloseThemePicker() {
  // The back key may have sent the player to the level selection earlier in this frame; a pop
  // now would win over it and bring the paused level back with input left off.
  if (leftForLevels) return;
  eng::Runtime::get().stage().popScene();
}

void Theme_Selection::onKeyReleased(eng::KeyCode key) {
  if (key != eng::KeyCode::Back) return;
  // The close button's press animation may still be running; the flag makes its final step do
  // nothing.
  leftForLevels = true;
  eng::Runtime::get().stage().replaceAll(LevelScreen::createScene());
  setBackKeyEnabled(false);
}

void Theme_Selection::onTouchMoved(const eng::Touch& touch) {
  if (auto p = popupRoot->toNodeSpace(touch.location)) {
    touchPoint = *p;
    closeButton->setPosition(touchPoint);
  }
}

void Theme_Selection::onTouchEnded(const eng::Touch& touch) {
  // When the point cannot be converted, touchPoint keeps its last value.
  if (auto p = popupRoot->toNodeSpace(touch.location)) touchPoint = *p;
}
