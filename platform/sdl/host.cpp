/*
 * Looks up registered callbacks by name, opens links, and adds two overlays to a draw list: a
 * timed countdown and a yes/no question. The countdown runs on a worker thread that waits, clears
 * showing_ and then calls the reward; start() and the destructor join that thread. The question
 * uses no thread of its own: addItems stores the design size it drew for, and takeEvent finds the
 * buttons with that same size, so hits match the picture. Its answers all pass through answer().
 */
#include "platform/sdl/host.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/backend/headless/headless.hpp"
#include "engine/core/log.hpp"

namespace eng::sdl {

// All three strings must match exactly. A method registered with an empty function counts as
// found: nothing runs and the result is still true.
bool DesktopHost::callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature) {
  auto it = std::find_if(methods_.begin(), methods_.end(), [&](const Method& m) {
    return m.classPath == classPath && m.method == method && m.signature == signature;
  });
  if (it == methods_.end()) {
    logMessage(LogLevel::Warn, "host",
               "no static method " + std::string(method) + std::string(signature) + " in " + std::string(classPath));
    return false;
  }
  auto fn = it->fn;  // a copy: the method may redefine itself
  if (fn) fn();
  return true;
}

bool DesktopHost::openUrl(std::string_view address) {
  const std::string url(address);
  if (SDL_OpenURL(url.c_str()) != 0) {
    logMessage(LogLevel::Warn, "host", "cannot open " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

void DesktopHost::define(std::string classPath, std::string method, std::string signature, std::function<void()> fn) {
  // Matches on the method name alone, so a same-named method of another class path goes too and
  // methods_ holds at most one entry per name. It has to run before method is moved from on the
  // next line.
  undefine(method);
  methods_.push_back({std::move(classPath), std::move(method), std::move(signature), std::move(fn)});
}

void DesktopHost::undefine(std::string_view method) {
  std::erase_if(methods_, [method](const Method& m) { return m.method == method; });
}

namespace {

Rect centredRect(Vec2 c, float width, float height) { return {{c.x - width / 2, c.y - height / 2}, {width, height}}; }

Vec2 centreOf(Size d) { return {d.width / 2, d.height / 2}; }

void setBox(backend::DrawItem& item, float x0, float y0, float x1, float y1) {
  item.quad[0] = {x0, y0};
  item.quad[1] = {x1, y0};
  item.quad[2] = {x1, y1};
  item.quad[3] = {x0, y1};
}

void addFill(backend::DrawList& list, float x0, float y0, float x1, float y1, Color3B colour, std::uint8_t opacity) {
  backend::DrawItem fill;
  fill.kind = backend::DrawItem::Kind::Fill;
  fill.tint = colour;
  fill.opacity = opacity;
  setBox(fill, x0, y0, x1, y1);
  list.items.push_back(fill);
}

// A line of text centred on c, sized by measure (null: the headless fixed metric).
void addText(backend::DrawList& list, std::string_view line, const backend::TextStyle& style, Vec2 c,
             backend::Text* measure) {
  const Size t = measure ? measure->measure(style, line) : headless::FixedMetricText().measure(style, line);
  backend::DrawItem text;
  text.kind = backend::DrawItem::Kind::Text;
  text.source = line;
  // The item keeps the style's address, so the style must outlive the list's use; callers pass
  // members of the overlay, not locals.
  text.style = &style;
  setBox(text, c.x - t.width / 2, c.y - t.height / 2, c.x + t.width / 2, c.y + t.height / 2);
  list.items.push_back(text);
}

// The design size a host overlay draws over: the list's, or the game's 768 x 1024.
Size designOf(const backend::DrawList& list) {
  return list.design.width > 0 && list.design.height > 0 ? list.design : Size{768, 1024};
}

}  // namespace

SimulatedRewardVideo::SimulatedRewardVideo(std::function<void()> onReward, double seconds, backend::Text* measure,
                                           std::string font)
    : onReward_(std::move(onReward)), seconds_(std::max(0.0, seconds)), measure_(measure) {
  style_.font = std::move(font);
  style_.size = 44;
  style_.color = {255, 255, 255};
  style_.hAlign = backend::HAlign::Center;
  style_.vAlign = backend::VAlign::Center;
}

SimulatedRewardVideo::~SimulatedRewardVideo() {
  {
    // Set under the mutex, so the worker cannot test cancel_, miss the change and then sleep
    // through the notify. If the wait has already run out, the reward still goes ahead and the
    // join waits for it.
    std::lock_guard lock(mutex_);
    cancel_ = true;
  }
  wake_.notify_all();
  finishWorker();
}

void SimulatedRewardVideo::finishWorker() {
  if (worker_.joinable()) worker_.join();
}

void SimulatedRewardVideo::start() {
  if (showing_.load()) {
    logMessage(LogLevel::Info, "host", "rewarded video already playing, request ignored");
    return;
  }
  // Assigning to a std::thread that is still joinable ends the program, so the old worker has to
  // be joined before worker_ is reused below.
  finishWorker();  // the last one has handed its reward over (or is just doing so)
  started_ = std::chrono::steady_clock::now();
  shownNumber_ = -1;
  // Set before the thread exists: with zero seconds the worker may clear it at once, and setting
  // it afterwards would leave it true for good.
  showing_ = true;
  worker_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    // Gives cancel_ as it stands when the wait ends: false when the time ran out, true when the
    // destructor woke it. A spurious wake-up goes back to waiting.
    const bool cancelled = wake_.wait_for(lock, std::chrono::duration<double>(seconds_), [this] { return cancel_; });
    lock.unlock();
    showing_ = false;
    if (!cancelled && onReward_) onReward_();
  });
}

void SimulatedRewardVideo::addItems(backend::DrawList& list) {
  if (!showing_.load()) return;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  // Rounds up what is left: with 3 seconds, 0.4 elapsed gives ceil(2.6) = 3 and 2.1 elapsed gives
  // 1. The floor of 1 covers a frame drawn after the time is up but before the worker clears
  // showing_.
  const int number = std::max(1, static_cast<int>(std::ceil(seconds_ - elapsed)));
  if (number != shownNumber_) {  // the line changes once a second, not every frame
    shownNumber_ = number;
    line_ = "Rewarded video " + std::to_string(number);
  }
  const Size d = designOf(list);
  addFill(list, 0, 0, d.width, d.height, {0, 0, 0}, 150);
  const Vec2 c = centreOf(d);
  addFill(list, c.x - 280, c.y - 90, c.x + 280, c.y + 90, {24, 26, 34}, 240);
  addText(list, line_, style_, c, measure_);
}

namespace {

// The question's layout in design units around the centre of the screen, y up.
constexpr float kPanelWidth = 560, kPanelHeight = 300, kPanelRadius = 28, kPanelBorder = 3;
constexpr float kLineRise = 62;  // the line's centre above the screen's centre
constexpr float kButtonWidth = 200, kButtonHeight = 84, kButtonRadius = 20;
constexpr float kButtonDrop = 58;     // the buttons' centres below the screen's centre
constexpr float kButtonSpread = 120;  // each button's centre left or right of it
// Corners are drawn as this many nested rectangles whose corners lie on the quarter circle.
constexpr int kCornerSteps = 12;

constexpr Color3B kPanelEdge{70, 76, 98}, kPanelFace{24, 26, 34};
constexpr Color3B kNoFace{62, 67, 86}, kYesFace{44, 150, 92};
constexpr int kPressedLift = 28;  // a held button is drawn this much lighter

constexpr long long kMouse = -1;  // the press held by the mouse, not by a finger

Rect noButtonIn(Size d) {
  const Vec2 c = centreOf(d);
  return centredRect({c.x - kButtonSpread, c.y - kButtonDrop}, kButtonWidth, kButtonHeight);
}
Rect yesButtonIn(Size d) {
  const Vec2 c = centreOf(d);
  return centredRect({c.x + kButtonSpread, c.y - kButtonDrop}, kButtonWidth, kButtonHeight);
}

// An opaque rectangle with rounded corners: the union of nested rectangles, so their overlaps
// do not show.
void addRounded(backend::DrawList& list, const Rect& r, float radius, Color3B colour) {
  // Step 0 is inset by the radius at top and bottom only, the last step at the sides only, and
  // those between trace the corner: for radius 28, step 6 (45 degrees) is inset about 8.2 both
  // ways.
  for (int i = 0; i <= kCornerSteps; ++i) {
    const double angle = std::numbers::pi / 2 * i / kCornerSteps;
    const auto dx = static_cast<float>(radius * (1 - std::cos(angle)));
    const auto dy = static_cast<float>(radius * (1 - std::sin(angle)));
    addFill(list, r.minX() + dx, r.minY() + dy, r.maxX() - dx, r.maxY() - dy, colour, 255);
  }
}

Color3B lifted(Color3B c) {
  // The sum is an int, so it is capped at 255 before narrowing instead of wrapping: 44, 150, 92
  // becomes 72, 178, 120, while 240 stops at 255.
  auto up = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::min(255, v + kPressedLift)); };
  return {up(c.r), up(c.g), up(c.b)};
}

bool isEnter(const SDL_Keysym& k) {
  return k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER || k.scancode == SDL_SCANCODE_RETURN2;
}

}  // namespace

ExitQuestion::ExitQuestion(std::function<void()> onYes, backend::Text* measure, std::string font)
    : onYes_(std::move(onYes)), measure_(measure) {
  lineStyle_.font = std::move(font);
  lineStyle_.size = 44;
  lineStyle_.color = {255, 255, 255};
  lineStyle_.hAlign = backend::HAlign::Center;
  lineStyle_.vAlign = backend::VAlign::Center;
  buttonStyle_ = lineStyle_;
  buttonStyle_.size = 38;
}

void ExitQuestion::ask() {
  if (open_) {
    logMessage(LogLevel::Info, "host", "exit question already open, request ignored");
    return;
  }
  // keysDown_ is left alone: a key pressed during an earlier opening may still be held, and its
  // release has yet to be taken.
  open_ = true;
  presser_.reset();
  pressed_ = Button::None;
}

void ExitQuestion::answer(bool yes) {
  // Closed and cleared before onYes_ runs, so a callback that asks again opens a fresh question
  // that nothing here overwrites.
  open_ = false;
  presser_.reset();
  pressed_ = Button::None;
  if (yes && onYes_) onYes_();
}

Rect ExitQuestion::noButton() const { return noButtonIn(design_); }
Rect ExitQuestion::yesButton() const { return yesButtonIn(design_); }

ExitQuestion::Button ExitQuestion::buttonAt(Vec2 at) const {
  if (yesButton().contains(at)) return Button::Yes;
  if (noButton().contains(at)) return Button::No;
  return Button::None;
}

void ExitQuestion::release(Button button, Vec2 at) {
  presser_.reset();
  pressed_ = Button::None;
  // A press that began beside the buttons, or ended off the one it began on, answers nothing and
  // leaves the question open.
  if (button != Button::None && buttonAt(at) == button) answer(button == Button::Yes);
}

bool ExitQuestion::takeEvent(const SDL_Event& e, Vec2 at) {
  // Releases come before the open_ test because a key pressed while open may be let go after a
  // button has closed the question. A key already down when the question opened is not in
  // keysDown_, so its release is taken without answering: an Escape held since before cannot
  // dismiss it.
  if (e.type == SDL_KEYUP) {
    const auto down = std::find(keysDown_.begin(), keysDown_.end(), e.key.keysym.scancode);
    const bool pressedHere = down != keysDown_.end();
    if (pressedHere) keysDown_.erase(down);
    if (!open_) return pressedHere;
    if (pressedHere && isBackKey(e.key.keysym)) answer(false);
    if (pressedHere && isEnter(e.key.keysym)) answer(true);
    return true;
  }
  if (!open_) return false;
  switch (e.type) {
    case SDL_KEYDOWN:
      // SDL repeats the key-down of a held key; storing the scancode once lets a single release
      // clear it.
      if (std::find(keysDown_.begin(), keysDown_.end(), e.key.keysym.scancode) == keysDown_.end())
        keysDown_.push_back(e.key.keysym.scancode);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // SDL's mouse copies of fingers are left out: the fingers themselves come too.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || presser_) break;
      presser_ = kMouse;
      pressed_ = buttonAt(at);
      break;
    case SDL_MOUSEBUTTONUP:
      // An empty presser_ differs from kMouse too, so a release whose press came before the
      // question opened is ignored.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || presser_ != kMouse) break;
      release(pressed_, at);
      break;
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || presser_) break;
      presser_ = static_cast<long long>(e.tfinger.fingerId);
      pressed_ = buttonAt(at);
      break;
    case SDL_FINGERUP:
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || presser_ != static_cast<long long>(e.tfinger.fingerId)) break;
      release(pressed_, at);
      break;
    default:  // motion: a press keeps the button it began on
      break;
  }
  return true;
}

void ExitQuestion::addItems(backend::DrawList& list) {
  if (!open_) return;
  design_ = designOf(list);
  const Size d = design_;
  addFill(list, 0, 0, d.width, d.height, {0, 0, 0}, 150);

  const Rect panel = centredRect(centreOf(d), kPanelWidth, kPanelHeight);
  addRounded(list, panel, kPanelRadius, kPanelEdge);
  // Inset by the border, with the radius cut by the same 3, so both corner arcs share a centre and
  // the edge stays about 3 wide all round.
  const Rect face{{panel.minX() + kPanelBorder, panel.minY() + kPanelBorder},
                  {panel.size.width - 2 * kPanelBorder, panel.size.height - 2 * kPanelBorder}};
  addRounded(list, face, kPanelRadius - kPanelBorder, kPanelFace);

  const Rect no = noButton(), yes = yesButton();
  addRounded(list, no, kButtonRadius, pressed_ == Button::No ? lifted(kNoFace) : kNoFace);
  addRounded(list, yes, kButtonRadius, pressed_ == Button::Yes ? lifted(kYesFace) : kYesFace);

  const Vec2 c = centreOf(d);
  addText(list, "Leave the game?", lineStyle_, {c.x, c.y + kLineRise}, measure_);
  addText(list, "No", buttonStyle_, {no.origin.x + no.size.width / 2, no.origin.y + no.size.height / 2}, measure_);
  addText(list, "Yes", buttonStyle_, {yes.origin.x + yes.size.width / 2, yes.origin.y + yes.size.height / 2}, measure_);
}

}  // namespace eng::sdl
