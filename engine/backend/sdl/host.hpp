#pragma once
// The desktop's stand-ins for the phone's host application: static methods registered by
// name, links through the system browser, a simulated rewarded video and an exit question.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/backend/backend.hpp"
#include "engine/backend/sdl/renderer.hpp"

namespace eng::sdl {

class SdlWindow;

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
  explicit SimulatedRewardVideo(std::function<void()> onReward, double seconds = 3.0,
                                backend::Text* measure = nullptr, std::string font = "PellwinRounded-Bold.ttf");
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

// The desktop's answer to the host's exit popup: a "Leave the game?" Yes/No box. Under the
// dummy or offscreen video driver, or when no box can be shown, it logs one line and takes
// the answer as No.
class ExitConfirmation {
 public:
  // The box is modal to the window (which is also asked to quit); null = no parent, and Yes
  // queues an SDL quit event instead.
  explicit ExitConfirmation(SdlWindow* window = nullptr) : window_(window) {}
  // Asks the question; on Yes requests the quit (the window's pump then returns false).
  // Returns whether the answer was Yes.
  bool ask();

 private:
  SdlWindow* window_;
};

}  // namespace eng::sdl
