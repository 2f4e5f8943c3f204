/*
 * Plays the game with random input drawn from a seed and stops at the first broken rule. Run()
 * builds a Player, which prepares the store and the host functions, starts the app and then plays
 * weighted random events. Simulated frames go through Player::frame(), which steps the harness and
 * asks the Invariants object for a verdict; a false result travels back through the event
 * functions and ends the run. The choices made here share one generator, so adding, removing or
 * reordering a single draw changes what follows for the same seed.
 */
#include "tests/monkey/monkey.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/game_application.hpp"
#include "app/globals.hpp"
#include "app/obj_class.hpp"
#include "app/screen_template.hpp"
#include "engine/backend/headless/harness.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/scene/image_button.hpp"
#include "engine/scene/menu.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "play/play_area.hpp"
#include "tests/app/shared_state.hpp"

namespace monkey {
namespace {

constexpr eng::Size kWindow{768, 1024};
constexpr int kLastLevel = 120;

// Log lines of the game: warnings and errors are counted by text for the report.
class LogCapture final : public eng::LogSink {
 public:
  // Installed from its construction on, so the store's loading is heard too.
  LogCapture(Report& report, const bool& printing, std::FILE* out) : report_(report), printing_(printing), out_(out) {
    eng::setLogSink(this);
  }
  // The log must not keep a pointer to a sink that is gone.
  ~LogCapture() override { eng::setLogSink(nullptr); }
  void line(eng::LogLevel level, std::string_view tag, std::string_view text) override {
    if (printing_)
      std::fprintf(out_, "    log %.*s: %.*s\n", int(tag.size()), tag.data(), int(text.size()), text.data());
    // Counted whether or not the replay prints; the text is the key, so a repeated message raises
    // one number.
    if (level >= eng::LogLevel::Warn) ++report_.warnings[std::string(tag) + ": " + std::string(text)];
  }

 private:
  Report& report_;
  // A reference to the player's flag, so switching it there takes effect at once.
  const bool& printing_;
  std::FILE* out_;
};

// The game's observable events (scenes, popups, input switch, sounds, host requests), shown
// while a replay prints.
class EventPrinter final : public eng::EventSink {
 public:
  EventPrinter(const bool& printing, std::FILE* out) : printing_(printing), out_(out) {}
  void event(std::string_view word, std::string_view text) override {
    if (printing_)
      std::fprintf(out_, "    game %.*s %.*s\n", int(word.size()), word.data(), int(text.size()), text.data());
  }

 private:
  const bool& printing_;
  std::FILE* out_;
};

// Where a touch can land with some purpose: a button, a menu item, a tile.
struct Target {
  eng::Vec2 point;
  std::string what;
};

// The edges count as inside, matching anywhere(), which can return 768 or 1024 itself.
bool InWindow(eng::Vec2 p) { return p.x >= 0 && p.y >= 0 && p.x <= kWindow.width && p.y <= kWindow.height; }

std::string Describe(const eng::Node& n) {
  std::string s = n.className();
  if (!n.describe().empty()) s += " \"" + std::string(n.describe()) + "\"";
  return s;
}

class Player {
 public:
  Player(const Options& options, Report& report)
      : options_(options),
        report_(report),
        rng_(options.seed * 0x9E3779B97F4A7C15ull + 0x1234567ull),
        log_(report, printing_, options.out),
        events_(printing_, options.out),
        h_(options.seed, options.storeFile.empty() ? nullptr : std::make_unique<eng::Store>(options.storeFile),
           options.assetFolder),
        invariants_(h_.runtime()) {
    h_.runtime().setEventSink(&events_);
  }
  // Cleared before the members are destroyed, so nothing the harness raises while it is torn down
  // reaches the printer.
  ~Player() { h_.runtime().setEventSink(nullptr); }

  const Tally& tally() const { return invariants_.tally(); }

  // The order matters: the profile goes into the store before the observer listens and before the
  // app starts and can read it, and the host functions are defined before the launch that may call
  // them.
  void run() {
    if (options_.storeFile.empty()) {
      chooseProfile();
    } else {
      report_.profile = "store file " + options_.storeFile.string();
    }
    // Installed after the profile is written, so those writes are not counted as the game's own.
    h_.store().setObserver([this](const eng::StoreEvent& e) {
      if (e.kind == eng::StoreEvent::Kind::Write) {
        invariants_.noteStoreWrite();
        return;
      }
      // A failed flush still shows the game asked for its writes to be saved; only a saved
      // one is reported as flushed.
      invariants_.noteStoreFlush();
      if (e.kind == eng::StoreEvent::Kind::Flush && options_.afterFlush)
        options_.afterFlush(h_.store().getInt(key::LevelOpen));
    });
    h_.host.define(AppActivityClassName, "showReward", "()V", [this] { videoRequested(); });
    h_.host.define(AppActivityClassName, "exitpopup", "()V", {});
    corvalen_app_init(nullptr);
    CurrentGameApplication()->engineApplication().didFinishLaunching();
    // The launch is checked as well, before the first event; a failure here is reported with event
    // 0.
    if (!frame()) return;
    for (event_ = 0; event_ < options_.events; ++event_) {
      // Events before printFrom run silently instead of being skipped, as they bring about the
      // state the printed ones start from.
      printing_ = event_ >= options_.printFrom;
      if (!playOneEvent()) return;
      // Set only once the event has passed, so after a failure it holds the number completed while
      // failedEvent holds the index of the broken one.
      report_.events = event_ + 1;
    }
  }

 private:
  // ---- random choices --------------------------------------------------------------------
  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    // The list must not be empty: the range would be 0 to -1, which the distribution does not
    // allow. The callers test for it.
    return v[static_cast<std::size_t>(between(0, static_cast<int>(v.size()) - 1))];
  }
  eng::Vec2 anywhere() {
    return {static_cast<float>(between(0, static_cast<int>(kWindow.width))),
            static_cast<float>(between(0, static_cast<int>(kWindow.height)))};
  }

  // A fresh install, or a returning player with progress somewhere in the game.
  void chooseProfile() {
    // Nothing is written in this case, so the game starts on the store as the harness made it.
    if (chance(0.4)) {
      report_.profile = "first launch";
      return;
    }
    eng::Store& s = h_.store();
    // Chosen more often than an even draw would. The values 6 to 9 lie on both sides of the three
    // booster conditions below.
    static const int kInteresting[] = {1, 5, 6, 7, 8, 9, 10, 11, 19, 20, 21, 50, 51, 100, 101, 119, 120, 121};
    const int open =
        chance(0.5) ? kInteresting[between(0, static_cast<int>(std::size(kInteresting)) - 1)] : between(1, 121);
    s.setBool(key::FirstTimeLaunch, true);
    s.setInt(key::LevelOpen, open);
    s.setInt(key::TotalHint, between(0, 4));
    s.setInt(key::TotalUndo, between(0, 4));
    s.setInt(key::TotalShuffle, between(0, 4));
    const int theme = between(1, 6);
    s.setInt(key::SelectedTheme, theme);
    // Theme 1 and the selected theme are open in any case, so the profile does not select a locked
    // one.
    for (int t = 1; t <= 6; ++t) s.setBool("Theme_UnLock_" + std::to_string(t), t == 1 || t == theme || chance(0.3));
    // With "LevelOpen" at 8, undo and hint are surely unlocked and shuffle only by the 0.3 chance.
    s.setBool(key::UndoUnLock, open > 6 || chance(0.3));
    s.setBool(key::HintUnLock, open > 7 || chance(0.3));
    s.setBool(key::ShuffleUnLock, open > 8 || chance(0.3));
    s.setBool(key::PlayAreaFirstIndication, open > 1 || chance(0.5));
    s.flush();
    report_.profile = "returning player, LevelOpen " + std::to_string(open);
  }

  // ---- the host's side ----------------------------------------------------------------------
  void videoRequested() {
    // At 60 frames a second, 5 to 780 frames is up to 13 s. The remaining quarter sets no due
    // frame, and a new request may overwrite one still waiting.
    ++report_.videosRequested;
    // Most videos are watched to the end, some after the 10 s wait has given up.
    if (chance(0.75)) rewardDueFrame_ = h_.stage().frameCount() + static_cast<std::uint64_t>(between(5, 780));
  }
  void reportReward() {
    ++report_.rewardsReported;
    // The report arrives on a thread other than the game's, but is joined at once, so it does not
    // overlap a frame and a replay stays repeatable.
    std::thread host([] { AfterWatchAdsReward2(); });
    host.join();
  }

  // ---- frames ------------------------------------------------------------------------------
  bool frame() {
    // Zero means no report is due. The stage's frame count is the clock, so the wait does not
    // advance while no frames run.
    if (rewardDueFrame_ && h_.stage().frameCount() >= rewardDueFrame_) {
      rewardDueFrame_ = 0;
      say("host reports the reward");
      reportReward();
    }
    h_.step();
    // Must be set before afterFrame(), which reads it for the layers that leave in this frame.
    // Drawing it anew exercises both ways of handling a leaver.
    invariants_.setHoldNextLeaver(chance(0.5));
    const std::string broken = invariants_.afterFrame();
    if (broken.empty()) return true;
    report_.passed = false;
    report_.failure = broken;
    report_.failedEvent = event_;
    return false;
  }
  // Stops at the first broken rule; zero frames count as success.
  bool frames(int n) {
    for (int i = 0; i < n; ++i)
      if (!frame()) return false;
    return true;
  }
  void say(const std::string& what) {
    if (printing_)
      std::fprintf(options_.out, "  event %" PRIu64 " frame %" PRIu64 ": %s\n", event_, h_.stage().frameCount(),
                   what.c_str());
  }

  // ---- what can be touched -----------------------------------------------------------------
  void collectTargets(eng::Node& node, std::vector<Target>& out) {
    // A hidden node hides everything below it, so its children are not offered either.
    if (!node.isVisible()) return;
    // Besides real buttons, a sprite placed directly on a screen layer is taken as something to
    // tap.
    const bool button = dynamic_cast<eng::MenuItemImage*>(&node) || dynamic_cast<eng::ImageButton*>(&node) ||
                        (dynamic_cast<eng::Sprite*>(&node) && dynamic_cast<ScreenLayer*>(node.parent()));
    const eng::Size size = node.contentSize();
    if (button && size.width > 0 && size.height > 0 && node.scaleX() != 0 && node.scaleY() != 0) {
      // The target is the node's centre. One outside the window is dropped, but its children are
      // still searched.
      const eng::Vec2 p = node.toDrawingSpace({size.width / 2, size.height / 2});
      if (InWindow(p)) out.push_back({p, Describe(node)});
    }
    for (const auto& child : node.children()) collectTargets(*child, out);
  }

  // A tile a player might tap: the tutorial's, one that completes a pair or a triple, or any.
  std::optional<Target> tileTarget(PlayArea& area) {
    std::vector<int> free, pairing, tripling;
    // Indexed by kind, not by tile, so kinds outside 1 to 999 are left out here and below.
    int inTray[1000] = {};
    for (int s = 1; s <= kTraySlots; ++s)
      if (area.trayKind[s] > 0 && area.trayKind[s] < 1000) ++inTray[area.trayKind[s]];
    for (int i = 1; i <= area.tileCount; ++i) {
      eng::Sprite* box = area.tileBox[i];
      // A visible shade marks a covered tile, which a player could not take.
      if (!box->isVisible() || area.tileShade[i]->isVisible() || box->name() == kTileTaken) continue;
      // While the tutorial on level 1 points at a tile, the other tiles are not candidates.
      if (area.handTarget > 0 && SelectedPlayArea == 1 && i != area.handTarget) continue;
      free.push_back(i);
      const int kind = area.tileIcon[i]->tag();
      // With kinds 4, 4, 7 in the tray, a free tile of kind 4 goes to tripling and one of kind 7
      // to pairing.
      if (kind > 0 && kind < 1000 && inTray[kind] == 2) tripling.push_back(i);
      if (kind > 0 && kind < 1000 && inTray[kind] == 1) pairing.push_back(i);
    }
    int chosen = 0;
    // Each list gets its chance in turn: one time in ten a possible triple is passed over, and the
    // choice falls to a pair or to any free tile. This lets the tray fill up now and then, so that
    // losing is reached too.
    if (!tripling.empty() && chance(0.9)) {
      chosen = pick(tripling);
    } else if (!pairing.empty() && chance(0.8)) {
      chosen = pick(pairing);
    } else if (!free.empty()) {
      chosen = pick(free);
    } else if (area.tileCount > 0) {
      chosen = between(1, area.tileCount);  // covered or gone: the tap must do nothing
    }
    if (!chosen) return std::nullopt;
    // The box's position is relative to the board layer, so that layer converts it.
    const eng::Vec2 p = area.boardLayer->toDrawingSpace(area.tileBox[chosen]->position());
    return Target{p, "tile " + std::to_string(chosen) + " kind " + std::to_string(area.tileIcon[chosen]->tag())};
  }

  // ---- events ------------------------------------------------------------------------------
  bool tap(const Target& t) {
    say("tap " + t.what + " at (" + std::to_string(int(t.point.x)) + "," + std::to_string(int(t.point.y)) + ")");
    h_.touchDown(t.point);
    if (!frames(between(1, 4))) return false;
    // One touch in twenty is cancelled. Of the others, one in ten is lifted up to 30 units away on
    // each axis, which may be off the target.
    if (chance(0.05)) {
      h_.touchCancel(t.point);
    } else {
      h_.touchUp(chance(0.1) ? eng::Vec2{t.point.x + static_cast<float>(between(-30, 30)),
                                         t.point.y + static_cast<float>(between(-30, 30))}
                             : t.point);
    }
    return frame();
  }

  bool drag() {
    eng::Vec2 p = anywhere();
    say("drag from (" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")");
    h_.touchDown(p);
    if (!frame()) return false;
    const int steps = between(2, 14);
    // The same step is repeated, so the path is straight. It may leave the window: 14 steps of 60
    // make 840, more than the width of 768.
    const float dx = static_cast<float>(between(-60, 60)), dy = static_cast<float>(between(-90, 90));
    for (int i = 0; i < steps; ++i) {
      p = {p.x + dx, p.y + dy};
      h_.touchMove(p);
      if (!frames(between(1, 2))) return false;
    }
    h_.touchUp(p);
    return frame();
  }

  bool longPress() {
    const eng::Vec2 p = anywhere();
    say("long press at (" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")");
    h_.touchDown(p);
    if (!frames(between(30, 200))) return false;
    h_.touchUp(p);
    return frame();
  }

  bool backgroundAndForeground() {
    say("background");
    CurrentGameApplication()->engineApplication().didEnterBackground();
    if (chance(0.3)) h_.touchDown(anywhere());  // a touch the paused game never sees begin
    // These steps are checked like the others, although the game runs no frames in the background.
    if (!frames(between(1, 30))) return false;
    say("foreground");
    CurrentGameApplication()->engineApplication().willEnterForeground();
    return frame();
  }

  bool playOneEvent() {
    PlayArea* area = invariants_.runningPlayArea();
    // Relative weights, not percentages: with a play area and no video flag they add up to 98.5,
    // so a tile tap comes up about 41 times in 100. The order must match the case labels below.
    const double weights[] = {
        30,                              // 0 tap a button or menu item
        area ? 40.0 : 0.0,               // 1 tap a tile
        6,                               // 2 tap anywhere
        6,                               // 3 drag
        2,                               // 4 long press
        4,                               // 5 back key
        8,                               // 6 wait
        1.5,                             // 7 background and foreground
        isVideoFlag.load() ? 0.2 : 1.0,  // 8 a reward report out of the blue
    };
    std::discrete_distribution<int> kind(std::begin(weights), std::end(weights));
    bool ok = true;
    switch (kind(rng_)) {
      case 0: {
        std::vector<Target> targets;
        if (eng::Scene* scene = h_.stage().runningScene()) collectTargets(*scene, targets);
        ok = targets.empty() ? frame() : tap(pick(targets));
        break;
      }
      case 1:
        // The area is not null here, because without one this case has weight 0 and is not drawn.
        if (auto t = tileTarget(*area)) {
          ok = tap(*t);
        } else {
          ok = frame();
        }
        break;
      case 2:
        ok = tap({anywhere(), "anywhere"});
        break;
      case 3:
        ok = drag();
        break;
      case 4:
        ok = longPress();
        break;
      case 5:
        say("back key");
        h_.key(eng::KeyCode::Back);
        ok = frame();
        break;
      case 6: {
        // One wait in five is long, up to 720 frames or 12 s, enough to outlast the 10 s wait for
        // a video.
        const int n = chance(0.2) ? between(60, 720) : between(1, 60);
        say("wait " + std::to_string(n) + " frames");
        ok = frames(n);
        break;
      }
      case 7:
        ok = backgroundAndForeground();
        break;
      case 8:
        say("host reports a reward nobody asked for");
        reportReward();
        ok = frame();
        break;
    }
    // Up to 8 idle frames follow, so events fall at varying points of the game's animations. After
    // a failure no more frames run.
    return ok && frames(between(0, 8));
  }

  const Options& options_;
  Report& report_;
  std::mt19937_64 rng_;
  // Declared before the two sinks that keep a reference to it.
  bool printing_ = false;
  LogCapture log_;
  EventPrinter events_;
  // Comes after the sinks, so the log is heard while the store loads, and before the checker,
  // which needs its runtime. Destruction runs the other way: the checker lets go of its scenes
  // first.
  eng::headless::Harness h_;
  Invariants invariants_;
  std::uint64_t event_ = 0;
  std::uint64_t rewardDueFrame_ = 0;
};

}  // namespace

// The game keeps its state in globals, so it is reset on both sides of a run. The inner block
// destroys the player before the second reset, and the report outlives it because the player's log
// sink writes into it until the end.
Report Run(const Options& options) {
  test::ResetSharedState();
  Report report;
  {
    Player player(options, report);
    player.run();
    report.tally = player.tally();
  }
  test::ResetSharedState();
  return report;
}

std::string Summary(std::uint64_t seed, const Report& r) {
  std::string screens;
  for (const std::string& s : r.tally.screens) screens += (screens.empty() ? "" : " ") + s;
  // A long profile, such as a deep store path, is cut off at 511 characters; the screen list is
  // appended afterwards and is not limited.
  char line[512];
  std::snprintf(line, sizeof line,
                "seed %" PRIu64 " (%s): %" PRIu64 " events, %" PRIu64
                " frames, %zu screens reached, %zu levels played, "
                "%d won, %d lost, %d videos asked, %d rewards reported, %d layers seen leaving, %" PRIu64
                " invariant checks: %s",
                seed, r.profile.c_str(), r.events, r.tally.frames, r.tally.screens.size(), r.tally.levelsPlayed.size(),
                r.tally.levelsWon, r.tally.levelsLost, r.videosRequested, r.rewardsReported, r.tally.layersLeft,
                r.tally.checks, r.passed ? "passed" : "FAILED");
  return std::string(line) + "\n  screens: " + screens;
}

}  // namespace monkey
