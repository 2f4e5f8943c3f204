#pragma once
// Runs the game from a script on the frame clock: input goes in before the frame that ends at
// or after its time, dumps, screenshots and quit happen once the clock has reached theirs.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <queue>
#include <string>
#include <vector>

#include "desktop/script.hpp"
#include "engine/core/time.hpp"

namespace eng {
class Runtime;
}

namespace corvalen {

struct Options {
  bool headless = false;
  std::string script;  // "-" = standard input
  bool trace = false;
  std::string store;
  std::optional<std::uint64_t> seed;
  std::optional<int> level;
  double seconds = 10;  // how long a headless run without a script lasts
  bool help = false;
};

// Parses the command line; empty with error set on a bad option.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
extern const char* const kUsage;

// What the program needs of the game it runs.
struct GameHooks {
  std::function<void()> background;
  std::function<void()> foreground;
  // The host reports an earned reward; called on a thread of its own.
  std::function<void()> reward;
};

class Runner {
 public:
  Runner(eng::Runtime& runtime, GameHooks hooks, std::FILE* out);

  // Adds a script event; everything due up to its time is run.
  void feed(const ScriptEvent& e);
  // Runs what is still pending, then one more frame.
  void finish();
  // Feeds a script file ("-" = standard input) line by line as it is read, calling
  // afterLine after each, then finishes; false when the file cannot be opened or read, or a
  // shot it asked for could not be written (the program then exits 1).
  bool playScript(const std::string& path, const std::function<void()>& afterLine);
  // Runs frames until the clock reaches the given time.
  void runUntil(eng::Ticks t);
  // One frame of dt ticks (the frame interval when 0).
  void frame(eng::Ticks dt = 0);

  bool quitRequested() const { return quit_; }
  // The script's answer to the host's exit question (No until an "exitpopup yes" line); a Yes
  // ends the run after this frame, as leaving the game does.
  bool takeExitAnswer() {
    if (exitAnswer_) quit_ = true;
    return exitAnswer_;
  }
  void requestQuit() { quit_ = true; }
  // Time stamped on trace lines: the running frame's end, or the clock between frames.
  double traceTime() const { return eng::toSeconds(inFrame_ ? frameEnd_ : clock_); }
  eng::Ticks clock() const { return clock_; }

  // Called before every frame (window events, pacing); false quits.
  std::function<bool()> beforeFrame;
  // Writes a screenshot; false, after its own log line naming the path and the reason, when it
  // could not.
  std::function<bool(const std::string&)> screenshot;

 private:
  struct Pending {
    eng::Ticks due;
    std::uint64_t seq;
    ScriptEvent event;
    bool operator>(const Pending& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };
  static bool isRunnerLevel(ScriptEvent::Kind k);
  void push(eng::Ticks due, ScriptEvent e);
  void runDue(eng::Ticks limit);
  void apply(const ScriptEvent& e);

  eng::Runtime& runtime_;
  GameHooks hooks_;
  std::FILE* out_;
  eng::Ticks clock_ = 0;
  eng::Ticks frameEnd_ = 0;
  bool inFrame_ = false;
  bool quit_ = false;
  int failedShots_ = 0;
  bool exitAnswer_ = false;
  std::uint64_t seq_ = 0;
  std::priority_queue<Pending, std::vector<Pending>, std::greater<>> pending_;
};

}  // namespace corvalen
