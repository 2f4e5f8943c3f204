#pragma once
// The desktop's stand-ins for the phone's host application: static methods registered by
// name, links through the system browser, a simulated rewarded video and the exit question.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/backend/backend.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/window.hpp"

namespace eng::sdl {

// Host methods registered by class path, name and signature, called on the game thread.
class DesktopHost final : public backend::HostIo {
 public:
  // Runs the registered method; an unregistered one logs one line and returns false.
  bool callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature) override;
  // Opens the address with the system's handler (SDL_OpenURL); false and a log line on failure.
  bool openUrl(std::string_view address) override;
  // Registers a method, replacing any of the same name.
  void define(std::string classPath, std::string method, std::string signature, std::function<void()> fn);
  // Removes the methods of that name.
  void undefine(std::string_view method);

 private:
  struct Method {
    std::string classPath, method, signature;
    std::function<void()> fn;
  };
  std::vector<Method> methods_;
};

// Stands in for a rewarded video ad: start() shows a countdown panel ("Rewarded video 3",
// "2", "1") over the game for the given seconds, then calls onReward from a worker thread,
// as the phone's host does (the game's reward report must be thread-safe). Add it to the
// SdlRenderer as an overlay. start() is for the game thread; while a countdown runs another
// start is ignored (logged). Destroying it cancels a running countdown without a reward.
class SimulatedRewardVideo final : public Overlay {
 public:
  // measure sizes the countdown text (the SdlText in use); null = the headless fixed metric.
  explicit SimulatedRewardVideo(std::function<void()> onReward, double seconds = 3.0, backend::Text* measure = nullptr,
                                std::string font = "PellwinRounded-Bold.ttf");
  ~SimulatedRewardVideo() override;
  SimulatedRewardVideo(const SimulatedRewardVideo&) = delete;
  SimulatedRewardVideo& operator=(const SimulatedRewardVideo&) = delete;

  // Starts the countdown.
  void start();
  // True from start() until the reward is handed over (or the countdown cancelled).
  bool showing() const { return showing_.load(); }
  // The dimmed screen, the panel and the countdown line while showing.
  void addItems(backend::DrawList& list) override;

 private:
  void finishWorker();

  std::function<void()> onReward_;
  double seconds_;
  backend::Text* measure_;
  backend::TextStyle style_;
  std::string line_;
  int shownNumber_ = -1;
  std::atomic<bool> showing_{false};
  std::chrono::steady_clock::time_point started_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool cancel_ = false;
  std::thread worker_;
};

// The desktop's answer to the host's exit popup: "Leave the game?" with No and Yes, drawn in
// the window over the game (the dimmed screen, a panel, the line and two buttons) as the
// simulated video is. Like the phone's dialog it is modal: while it is open the window hands it
// every touch and key and the game gets none, while frames, music and timers go on. The back
// key (Escape, AC Back) or No closes it and changes nothing; Enter (or keypad Enter) or Yes calls
// onYes. Keys act on their release, buttons on a release over the button pressed. Add it to the
// SdlRenderer as an overlay and to the SdlWindow as its modal input; everything it does runs on
// the game thread.
class ExitQuestion final : public Overlay, public ModalInput {
 public:
  // measure sizes the lines (the SdlText in use); null = the headless fixed metric.
  explicit ExitQuestion(std::function<void()> onYes, backend::Text* measure = nullptr,
                        std::string font = "PellwinRounded-Bold.ttf");
  ExitQuestion(const ExitQuestion&) = delete;
  ExitQuestion& operator=(const ExitQuestion&) = delete;

  // Opens the question; while it is open another ask is ignored with a log line (the question
  // holds the back key itself, as the phone's dialog does).
  void ask();
  // True from ask() until it is answered.
  bool open() const { return open_; }
  // Where the buttons are, in drawing space (for the design size of the last frame drawn).
  Rect noButton() const;
  Rect yesButton() const;
  // The dimmed screen, the panel, the line and the buttons while open.
  void addItems(backend::DrawList& list) override;
  // Takes every touch and key while open; after it closes, only the release of a key pressed
  // while it was open (so that the game never sees half a key press).
  bool takeEvent(const SDL_Event& e, Vec2 at) override;

 private:
  enum class Button { None, No, Yes };
  Button buttonAt(Vec2 at) const;
  void release(Button button, Vec2 at);
  void answer(bool yes);

  std::function<void()> onYes_;
  backend::Text* measure_;
  backend::TextStyle lineStyle_, buttonStyle_;
  Size design_{768, 1024};  // of the last frame drawn, for finding the buttons
  bool open_ = false;
  std::optional<long long> presser_;  // who holds a press down: kMouse or an SDL finger
  Button pressed_ = Button::None;     // the button that press began on
  std::vector<int> keysDown_;         // scancodes pressed while open and not yet released
};

}  // namespace eng::sdl
