/*
 * Provides the desktop side of the game's host services: named static methods that run registered
 * functions, opening of addresses, a timed rewarded video and the exit question. The video runs
 * its clock on a worker thread while addItems() draws the countdown from the start time; showing_
 * tells both sides whether it is playing, and mutex_ with cancel_ lets the destructor end the wait
 * early. The exit question only asks for a quit, through the window or the SDL event queue.
 */
#include "engine/backend/sdl/host.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/backend/headless/headless.hpp"
#include "engine/backend/sdl/window.hpp"
#include "engine/core/log.hpp"

namespace eng::sdl {

// Class path, name and signature must all match. True means that the method was found, even when
// its function is empty and nothing ran.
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

// Replaces by method name alone, so a definition under another class path or signature goes too.
// The removal must come before the moves, which would leave the name empty.
void DesktopHost::define(std::string classPath, std::string method, std::string signature, std::function<void()> fn) {
  undefine(method);
  methods_.push_back({std::move(classPath), std::move(method), std::move(signature), std::move(fn)});
}

void DesktopHost::undefine(std::string_view method) {
  std::erase_if(methods_, [method](const Method& m) { return m.method == method; });
}

// A negative duration becomes 0, which hands over the reward as soon as the worker runs.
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
    // The flag is set under the mutex so that the worker cannot miss it between checking it and
    // going to sleep. A wait cut short gives no reward; a reward already being handed over is
    // finished before the join returns.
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
  // Assigning to a std::thread that is still joinable terminates the program, so the old worker is
  // joined even though it has stopped showing.
  finishWorker();  // the last one has handed its reward over (or is just doing so)
  started_ = std::chrono::steady_clock::now();
  // The countdown never goes below 1, so -1 makes the first addItems() build its line.
  shownNumber_ = -1;
  showing_ = true;
  worker_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    // Gives the value of cancel_ on return: false means the full time has passed.
    const bool cancelled =
        wake_.wait_for(lock, std::chrono::duration<double>(seconds_), [this] { return cancel_; });
    lock.unlock();
    // Cleared before the reward, so the overlay is already gone when the callback runs. The
    // callback runs on this worker thread, with the mutex released.
    showing_ = false;
    if (!cancelled && onReward_) onReward_();
  });
}

void SimulatedRewardVideo::addItems(backend::DrawList& list) {
  if (!showing_.load()) return;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  // Rounded up: of 3 seconds, 0.4 elapsed leaves 2.6 and shows 3, and 2.5 elapsed shows 1. The
  // floor of 1 covers a frame drawn just after the time is up.
  const int number = std::max(1, static_cast<int>(std::ceil(seconds_ - elapsed)));
  if (number != shownNumber_) {  // the line changes once a second, not every frame
    shownNumber_ = number;
    line_ = "Rewarded video " + std::to_string(number);
  }
  // A list without a usable design size is laid out as 768 x 1024.
  const Size d = list.design.width > 0 && list.design.height > 0 ? list.design : Size{768, 1024};
  auto box = [](backend::DrawItem& item, float x0, float y0, float x1, float y1) {
    item.quad[0] = {x0, y0};
    item.quad[1] = {x1, y0};
    item.quad[2] = {x1, y1};
    item.quad[3] = {x0, y1};
  };
  // Items are drawn in list order: the dimming fill over the whole design, then the panel, then
  // the text.
  backend::DrawItem dim;
  dim.kind = backend::DrawItem::Kind::Fill;
  dim.tint = {0, 0, 0};
  dim.opacity = 150;
  box(dim, 0, 0, d.width, d.height);
  list.items.push_back(dim);

  const float cx = d.width / 2, cy = d.height / 2;
  backend::DrawItem panel;
  panel.kind = backend::DrawItem::Kind::Fill;
  panel.tint = {24, 26, 34};
  panel.opacity = 240;
  box(panel, cx - 280, cy - 90, cx + 280, cy + 90);
  list.items.push_back(panel);

  headless::FixedMetricText fixed;
  // Without a measurer the box comes from fixed metrics, so its size may differ from the font's
  // own.
  const Size t = measure_ ? measure_->measure(style_, line_) : fixed.measure(style_, line_);
  backend::DrawItem text;
  text.kind = backend::DrawItem::Kind::Text;
  text.source = line_;
  // The item points at this object's style, so the list must be drawn while this object lives.
  text.style = &style_;
  box(text, cx - t.width / 2, cy - t.height / 2, cx + t.width / 2, cy + t.height / 2);
  list.items.push_back(text);
}

// Waits for the answer and returns true only once a quit has been requested; the caller goes on
// running until that request is handled.
bool ExitConfirmation::ask() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // These drivers show nothing on a screen, so nobody could answer the box.
  if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) {
    logMessage(LogLevel::Info, "host",
               std::string("exit question cannot be shown (video driver ") + (driver ? driver : "none") +
                   "), taken as No");
    return false;
  }
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
  };
  SDL_Window* parent = window_ ? window_->handle() : nullptr;
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION,
                               parent,
                               parent ? SDL_GetWindowTitle(parent) : "Corvalen",
                               "Leave the game?",
                               SDL_arraysize(buttons),
                               buttons,
                               nullptr};
  int chosen = 0;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) {
    logMessage(LogLevel::Warn, "host", std::string("exit question cannot be shown, taken as No: ") + SDL_GetError());
    return false;
  }
  // Only the Yes button has id 1; No, Escape and closing the box all keep the game running.
  if (chosen != 1) return false;
  if (window_) {
    window_->requestQuit();
  } else {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return true;
}

}  // namespace eng::sdl
