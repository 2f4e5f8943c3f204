/*
 * Parses the command line, and plays timed events against a clock that moves only by running
 * frames. Events wait in pending_, ordered by due time: feed adds one, runDue steps frames until
 * each due event may enter, and apply hands it to the game and may queue a follow-up. playScript
 * drives that path line by line and ends with finish. Once quit_ is set the loops stop, and what
 * is still queued stays unapplied.
 */
#include "desktop/runner.hpp"

#include <charconv>
#include <thread>

#include "desktop/trace.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"

namespace corvalen {

const char* const kUsage =
    "usage: corvalen [--headless] [--script PATH|-] [--trace] [--store PATH] [--seed N] [--level N]\n"
    "                [--seconds S]\n"
    "  --headless     no window, no audio device, virtual clock, as fast as it can\n"
    "  --script PATH  input script (\"-\" reads standard input); quits at its end\n"
    "  --trace        one line per observable event on standard output\n"
    "  --store PATH   the key-value store file (default: the user's data folder)\n"
    "  --seed N       seeds both random sources\n"
    "  --level N      starts in the play area of level N (testing aid)\n"
    "  --seconds S    length of a headless run without a script (default 10)\n";

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  // Takes the next argument whatever it looks like, which lets "--script -" through, and moves i
  // on so that the loop does not read it as an option.
  auto value = [&](std::size_t& i) -> const std::string* {
    if (i + 1 >= args.size()) {
      error = args[i] + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  // The whole string has to be the number: "12x" and "" fail, and so does "-1" for the unsigned
  // seed.
  auto number = [&](const std::string& s, auto& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--script" || a == "--store" || a == "--seed" || a == "--level" || a == "--seconds") {
      const std::string* v = value(i);
      if (!v) return std::nullopt;
      if (a == "--script") {
        o.script = *v;
      } else if (a == "--store") {
        o.store = *v;
      } else if (a == "--seed") {
        std::uint64_t s = 0;
        if (!number(*v, s)) {
          error = "--seed takes a whole number";
          return std::nullopt;
        }
        o.seed = s;
      } else if (a == "--level") {
        int l = 0;
        if (!number(*v, l)) {
          error = "--level takes a whole number";
          return std::nullopt;
        }
        o.level = l;
      } else {
        double s = 0;
        // The negated comparison also turns away NaN, for which s >= 0 is false.
        if (!number(*v, s) || !(s >= 0) || !eng::fitsTicks(s)) {
          error = "--seconds takes a number of seconds";
          return std::nullopt;
        }
        o.seconds = s;
      }
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  return o;
}

Runner::Runner(eng::Runtime& runtime, GameHooks hooks, std::FILE* out)
    : runtime_(runtime), hooks_(std::move(hooks)), out_(out) {}

// These wait until the clock has reached their time; the other kinds enter up to one frame
// interval earlier. With an interval of 10, a dump at 100 runs at clock 100, while a press at 100
// can enter at clock 90.
bool Runner::isRunnerLevel(ScriptEvent::Kind k) {
  return k == ScriptEvent::Kind::Dump || k == ScriptEvent::Kind::Shot || k == ScriptEvent::Kind::Quit;
}

// The growing seq_ keeps events with the same due time in the order they were pushed.
void Runner::push(eng::Ticks due, ScriptEvent e) { pending_.push({due, ++seq_, std::move(e)}); }

void Runner::feed(const ScriptEvent& e) {
  const eng::Ticks t = eng::toTicks(e.time);
  push(t, e);
  runDue(t);
}

// Input due at T is applied before the frame that ends at T, so the last frame here lets the final
// input take effect. The queue is looked at again after each pass because a tap adds its own
// release.
void Runner::finish() {
  while (!pending_.empty() && !quit_) runDue(pending_.top().due);
  if (!quit_) frame();
}

bool Runner::playScript(const std::string& path, const std::function<void()>& afterLine) {
  std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "r");
  if (!in) {
    eng::logMessage(eng::LogLevel::Error, "script", "cannot open " + path);
    return false;
  }
  std::string line, error;
  int lineNumber = 0;
  ScriptRead read = ScriptRead::End;
  // quit_ is tested first so that no further line is waited for after a quit; read then still
  // holds Line or End, and neither counts as a failure below.
  while (!quit_ && (read = readScriptLine(in, line)) == ScriptRead::Line) {
    if (auto e = parseScriptLine(line, ++lineNumber, error)) {
      feed(*e);
    } else if (!error.empty()) {
      eng::logMessage(eng::LogLevel::Warn, "script", error);
    }
    if (afterLine) afterLine();
  }
  if (in != stdin) std::fclose(in);
  // A folder opens but cannot be read: a failure, as a missing script is.
  if (read == ScriptRead::Error) {
    eng::logMessage(eng::LogLevel::Error, "script", "cannot read " + path);
    return false;
  }
  if (!quit_) finish();
  return failedShots_ == 0;
}

void Runner::runDue(eng::Ticks limit) {
  const eng::Ticks dt = runtime_.stage().frameInterval();
  while (!pending_.empty() && !quit_ && pending_.top().due <= limit) {
    // Copied because pop ends the reference that top gives, and apply may push into the queue.
    const Pending next = pending_.top();
    // Input enters before the first frame ending at or after its time; the rest waits for
    // the clock itself.
    const eng::Ticks ready = isRunnerLevel(next.event.kind) ? next.due : next.due - dt;
    while (clock_ < ready && !quit_) frame();
    if (quit_) return;
    pending_.pop();
    apply(next.event);
  }
}

// The clock moves in whole frames and can pass t: from 0 with an interval of 10, t = 25 ends at
// 30.
void Runner::runUntil(eng::Ticks t) {
  runDue(t);
  while (clock_ < t && !quit_) frame();
}

void Runner::frame(eng::Ticks dt) {
  if (beforeFrame && !beforeFrame()) {
    quit_ = true;
    return;
  }
  eng::Stage& stage = runtime_.stage();
  if (dt <= 0) dt = stage.frameInterval();
  // Set before the stage runs, because traceTime stamps lines written during the frame with its
  // end.
  frameEnd_ = clock_ + dt;
  inFrame_ = true;
  stage.frame(dt);
  inFrame_ = false;
  clock_ = frameEnd_;
}

void Runner::apply(const ScriptEvent& e) {
  eng::Stage& stage = runtime_.stage();
  eng::InputHub& input = runtime_.input();
  const eng::Vec2 view = stage.drawingToView({e.x, e.y});
  switch (e.kind) {
    case ScriptEvent::Kind::Down:
      input.touchBegan(0, view);
      break;
    case ScriptEvent::Kind::Move:
      input.touchMoved(0, view);
      break;
    case ScriptEvent::Kind::Up:
      input.touchEnded(0, view);
      break;
    case ScriptEvent::Kind::Tap: {
      input.touchBegan(0, view);
      ScriptEvent up = e;
      up.kind = ScriptEvent::Kind::Up;
      // With an interval of 10 and the clock at 100, the release is due at 120 and ready at 110,
      // so the frame from 100 to 110 runs with the touch down.
      push(clock_ + 2 * stage.frameInterval(), up);  // released in the frame after the press
      break;
    }
    case ScriptEvent::Kind::Back:
      input.keyPressed(eng::KeyCode::Back);
      input.keyReleased(eng::KeyCode::Back);
      break;
    case ScriptEvent::Kind::Reward:
      // The hook gets a thread of its own, yet is joined, so it has returned before the next event
      // or frame.
      if (hooks_.reward) std::thread(hooks_.reward).join();
      break;
    case ScriptEvent::Kind::Background:
      if (hooks_.background) hooks_.background();
      break;
    case ScriptEvent::Kind::Foreground:
      if (hooks_.foreground) hooks_.foreground();
      break;
    case ScriptEvent::Kind::Dump:
      dumpTree(out_, stage.runningScene());
      std::fflush(out_);
      break;
    case ScriptEvent::Kind::Shot:
      // A screenshot that fails logs its own line with the reason.
      if (!screenshot)
        eng::logMessage(eng::LogLevel::Warn, "shot", "could not write screenshot " + e.path + ": no painter");
      if (!screenshot || !screenshot(e.path)) ++failedShots_;
      break;
    case ScriptEvent::Kind::Quit:
      quit_ = true;
      break;
    case ScriptEvent::Kind::ExitAnswer:
      // Only stored here: takeExitAnswer reads it when the exit question comes, and it holds until
      // another such line.
      exitAnswer_ = e.yes;
      break;
  }
}

}  // namespace corvalen
