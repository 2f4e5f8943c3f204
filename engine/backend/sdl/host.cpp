/*
 * Provides the desktop side of host services: a table of callable functions looked up by class
 * path, name and signature, URL opening through SDL, a timed reward overlay, and a yes/no exit
 * question asked by a separate process. The overlay and the question each run one background
 * thread, and their callbacks fire on that thread, not on the caller's. An atomic flag tells
 * whether one is in progress, while a mutex guards what the thread shares with cancelling or
 * closing. Each thread is joined before the next one starts and in the destructor, so it never
 * outlives its object.
 */
#include "engine/backend/sdl/host.hpp"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/backend/headless/headless.hpp"
#include "engine/core/log.hpp"

extern char** environ;

namespace eng::sdl {

// All three parts must match exactly. An entry holding an empty function still counts as found:
// nothing runs and the result is true.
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

// The name alone is the key for replacement: defining "show" drops every earlier "show", whatever
// its class path or signature. The removal comes first because method is moved from in the push.
void DesktopHost::define(std::string classPath, std::string method, std::string signature, std::function<void()> fn) {
  undefine(method);
  methods_.push_back({std::move(classPath), std::move(method), std::move(signature), std::move(fn)});
}

void DesktopHost::undefine(std::string_view method) {
  std::erase_if(methods_, [method](const Method& m) { return m.method == method; });
}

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
    // The flag is set under the mutex so that the worker cannot test it, miss the notification and
    // then sleep out the full time.
    std::lock_guard lock(mutex_);
    cancel_ = true;
  }
  wake_.notify_all();
  finishWorker();
}

void SimulatedRewardVideo::finishWorker() {
  if (worker_.joinable()) worker_.join();
}

// Must not be called from the reward callback: that runs on the worker, which would then be
// joining itself.
void SimulatedRewardVideo::start() {
  if (showing_.load()) {
    logMessage(LogLevel::Info, "host", "rewarded video already playing, request ignored");
    return;
  }
  // Assigning to a std::thread that is still joinable ends the program, so the finished worker is
  // joined first.
  finishWorker();  // the last one has handed its reward over (or is just doing so)
  started_ = std::chrono::steady_clock::now();
  // No displayed number is below 1, so -1 forces the first addItems to build the line.
  shownNumber_ = -1;
  showing_ = true;
  worker_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    // Returns the predicate's value: false when the time ran out, which earns the reward, true
    // when the destructor cancelled.
    const bool cancelled = wake_.wait_for(lock, std::chrono::duration<double>(seconds_), [this] { return cancel_; });
    lock.unlock();
    showing_ = false;
    if (!cancelled && onReward_) onReward_();
  });
}

void SimulatedRewardVideo::addItems(backend::DrawList& list) {
  if (!showing_.load()) return;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  // Rounds the remaining time up: with 5 seconds and 3.2 elapsed, 1.8 is left and 2 is shown. The
  // floor of 1 covers frames drawn after the time is up but before the worker clears the flag.
  const int number = std::max(1, static_cast<int>(std::ceil(seconds_ - elapsed)));
  if (number != shownNumber_) {  // the line changes once a second, not every frame
    shownNumber_ = number;
    line_ = "Rewarded video " + std::to_string(number);
  }
  // A list without a usable design size is laid out as 768 x 1024, which puts the panel at x 104
  // to 664 and y 422 to 602.
  const Size d = list.design.width > 0 && list.design.height > 0 ? list.design : Size{768, 1024};
  auto box = [](backend::DrawItem& item, float x0, float y0, float x1, float y1) {
    item.quad[0] = {x0, y0};
    item.quad[1] = {x1, y0};
    item.quad[2] = {x1, y1};
    item.quad[3] = {x0, y1};
  };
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
  const Size t = measure_ ? measure_->measure(style_, line_) : fixed.measure(style_, line_);
  backend::DrawItem text;
  text.kind = backend::DrawItem::Kind::Text;
  text.source = line_;
  // The item points at this object's style, so the list must be drawn before this object is
  // destroyed.
  text.style = &style_;
  box(text, cx - t.width / 2, cy - t.height / 2, cx + t.width / 2, cy + t.height / 2);
  list.items.push_back(text);
}

ExitConfirmation::ExitConfirmation(std::vector<std::string> asker, std::function<void(const ExitAnswer&)> onAnswer)
    : asker_(std::move(asker)), onAnswer_(std::move(onAnswer)) {}

ExitConfirmation::~ExitConfirmation() { close(); }

void ExitConfirmation::finishWatcher() {
  if (watcher_.joinable()) watcher_.join();
}

// True means only that the asker was started; the answer arrives later through the callback. False
// means no question was opened and the callback will not run for this request.
bool ExitConfirmation::ask() {
  // Under these drivers there is no display to show a box on. Without SDL video set up at all
  // the asker may still find one (SDL shows message boxes before SDL_Init).
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
    logMessage(LogLevel::Info, "host",
               std::string("exit question cannot be shown (video driver ") + driver + "), taken as No");
    return false;
  }
  if (open_.load()) {
    logMessage(LogLevel::Info, "host", "exit question already open, request ignored");
    return false;
  }
  finishWatcher();  // the last one has reported its answer (or is just doing so)
  auto cannot = [](const std::string& why) {
    logMessage(LogLevel::Warn, "host", kExitQuestionTakenAsNo + why);
    return false;
  };
  if (asker_.empty()) return cannot("no program to ask with");
  int out[2];
  // Close-on-exec keeps both pipe ends out of the asker; only the duplicate made on its standard
  // output survives the exec.
  if (pipe2(out, O_CLOEXEC) != 0) return cannot(std::string("no pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // A group of its own, so that closing the question stops the asker and whatever it started
  // (SDL shows the box from a child process of its own under X11).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child lead a new group whose id equals its pid, which is what lets close()
  // signal -pid_.
  posix_spawnattr_setpgroup(&attributes, 0);
  // argv needs writable strings, so it points into this copy, which must live until the spawn call
  // returns.
  std::vector<std::string> words = asker_;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(out[1]);
  // posix_spawnp returns the error number itself, so errno is not consulted. The parent's write
  // end is already closed by now; left open, it would keep the watcher's read from ever seeing end
  // of file.
  if (spawned != 0) {
    ::close(out[0]);
    return cannot("cannot start " + asker_[0] + ": " + std::strerror(spawned));
  }
  {
    std::lock_guard lock(mutex_);
    pid_ = pid;
    closing_ = false;
  }
  open_ = true;
  watcher_ = std::thread([this, pid, fd = out[0]] {
    std::string said;
    char buffer[256];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) said.append(buffer, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    ::close(fd);
    // Waited for without reaping first, so that close() never signals a reused process group.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    bool closed = false;
    {
      std::lock_guard lock(mutex_);
      closed = closing_;
      // Cleared before the reaping below: until then the zombie keeps its pid reserved, and
      // afterwards close() finds nothing to signal.
      pid_ = -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (!said.empty() && std::isspace(static_cast<unsigned char>(said.back()))) said.pop_back();
    ExitAnswer answer;
    // Only a clean exit with exactly "yes" or "no" counts, after trailing white space is cut
    // ("yes\n" becomes "yes"). Anything else is passed on as the problem text.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && (said == "yes" || said == "no")) {
      answer.yes = said == "yes";
    } else {
      answer.problem = said.empty() ? "the asker ended without an answer" : said;
    }
    open_ = false;
    // The callback must not call ask() or close(), since both join this very thread.
    if (!closed && onAnswer_) onAnswer_(answer);
  });
  return true;
}

// Stops an open question without reporting an answer, and waits for the watcher. With nothing open
// it does nothing lasting, as ask() resets closing_.
void ExitConfirmation::close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    if (pid_ > 0) ::kill(-pid_, SIGKILL);
  }
  finishWatcher();
}

// Prints one word and returns 0, or prints SDL's error and returns 1. As a process's output and
// exit status, this is the form the watcher in ask() reads.
int showExitQuestion(const std::string& title) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
  };
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, title.c_str(), "Leave the game?",
                               SDL_arraysize(buttons),     buttons, nullptr};
  int chosen = -1;  // the box closed without a button is a No
  if (SDL_ShowMessageBox(&box, &chosen) != 0) {
    std::printf("%s\n", SDL_GetError());
    return 1;
  }
  std::puts(chosen == 1 ? "yes" : "no");
  return 0;
}

}  // namespace eng::sdl
