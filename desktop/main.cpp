// The desktop and headless program: picks the backend, loads the library entry the way the
// host does, launches the game and runs it from the window, a script or a fixed time.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/game_application.hpp"
#include "app/globals.hpp"
#include "app/obj_class.hpp"
#include "desktop/game_start.hpp"
#include "desktop/runner.hpp"
#include "desktop/trace.hpp"
#include "engine/backend/headless/headless.hpp"
#include "engine/core/log.hpp"
#include "engine/services/runtime.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"

namespace {

std::filesystem::path defaultStorePath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "corvalen/store.json";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local/share/corvalen/store.json";
  return "corvalen-store.json";
}

int runHeadless(const corvalen::Options& options) {
  eng::headless::FolderAssets assets;
  eng::headless::RecordingRenderer renderer;
  eng::headless::FixedMetricText text;
  eng::headless::RecordingHost host;
  eng::headless::ScriptedEntropy entropy(options.seed.value_or(std::random_device{}()));
  eng::Backend backend{&assets, &renderer, &text, nullptr, &host, &entropy};
  corvalen::installPainter(renderer, assets);

  const std::filesystem::path storePath =
      options.store.empty() ? defaultStorePath() : std::filesystem::path(options.store);
  eng::Runtime runtime(backend, std::make_unique<eng::Store>(storePath));

  std::unique_ptr<corvalen::Runner> runner;
  corvalen::Trace trace(stdout, [&runner] { return runner ? runner->traceTime() : 0.0; });
  if (options.trace) {
    runtime.setEventSink(&trace);
    eng::setLogSink(&trace);
  }
  corvalen::GameHooks hooks = corvalen::standardHooks();
  runner = std::make_unique<corvalen::Runner>(runtime, hooks, stdout);
  runner->screenshot = [&renderer](const std::string& path) { return renderer.screenshot(path); };

  // The host's side: its static methods exist under the activity's class path; rewards come
  // from the script's "reward" lines, the answer to the exit question from its "exitpopup"
  // lines (No unless one says yes; Yes ends the run as leaving the game does).
  host.define(AppActivityClassName, "showReward", "()V", {});
  host.define(AppActivityClassName, "exitpopup", "()V", [&runner] { runner->takeExitAnswer(); });

  corvalen::startGame(runtime, options.level);

  int status = 0;
  if (options.script.empty()) {
    runner->runUntil(eng::toTicks(options.seconds));
  } else if (!runner->playScript(options.script, [&trace] { trace.flush(); })) {
    status = 1;
  }
  trace.flush();
  eng::setLogSink(nullptr);
  runtime.setEventSink(nullptr);
  runner.reset();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = corvalen::parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "corvalen: %s\n%s", error.c_str(), corvalen::kUsage);
    return 2;
  }
  // Looked at after the whole line is parsed, so a bad option next to --help still ends with
  // status 2.
  if (options->help) {
    std::fputs(corvalen::kUsage, stdout);
    return 0;
  }
  if (options->headless) return runHeadless(*options);
  return corvalen::runWindow(*options, defaultStorePath());
}
