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

// The start of the log line for an exit question no box could be shown for; the reason follows.
inline constexpr const char* kExitQuestionTakenAsNo = "exit question cannot be shown, taken as No: ";

// What became of an exit question: Yes or No, and when no box could be shown, why not.
struct ExitAnswer {
  bool yes = false;
  std::string problem;
};

// The desktop's answer to the host's exit popup: a "Leave the game?" Yes/No box that does not
// stop the game. The box is shown by a process of its own (the asker: a program that shows it
// on its main thread, where SDL wants a message box, and prints "yes" or "no"), so frames,
// music and timers go on while it is open; a watcher thread waits for the asker and reports
// the answer from there, as the phone's host reports from its own thread. Under the dummy or
// offscreen video driver no box can be shown: ask() logs one line and the answer is No.
class ExitConfirmation {
 public:
  // onAnswer is called on the watcher thread (so it must be thread-safe) once per question
  // answered, or whose asker failed (a No with its problem); never for one closed unanswered.
  ExitConfirmation(std::vector<std::string> asker, std::function<void(const ExitAnswer&)> onAnswer);
  // Closes a box still open.
  ~ExitConfirmation();
  ExitConfirmation(const ExitConfirmation&) = delete;
  ExitConfirmation& operator=(const ExitConfirmation&) = delete;

  // For the game thread: shows the question and returns at once; false, with one log line,
  // when no box can be shown (the answer is then No and onAnswer is not called) or one is
  // open already (the request is ignored, as the phone's dialog takes the key itself).
  bool ask();
  // True from a successful ask() until the answer has been reported or the box closed.
  bool open() const { return open_.load(); }
  // Closes a box still open (its asker and all it started are stopped); its answer is never
  // reported. For the game thread, as the window closes.
  void close();

 private:
  void finishWatcher();

  std::vector<std::string> asker_;
  std::function<void(const ExitAnswer&)> onAnswer_;
  std::atomic<bool> open_{false};
  std::mutex mutex_;
  int pid_ = -1;
  bool closing_ = false;
  std::thread watcher_;
};

// The asker's side: shows the "Leave the game?" box with no parent on the calling thread
// (the asking process's main thread) and prints "yes" or "no" on standard output; returns the
// process's exit status, 1 when no box could be shown (the reason on standard error).
int showExitQuestion(const std::string& title);

}  // namespace eng::sdl
