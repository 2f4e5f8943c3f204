#pragma once
// Starting the game the way the host does, shared by the window and the headless run.
#include <optional>
#include <string>

#include "desktop/runner.hpp"

namespace eng {
class Runtime;
namespace headless {
class RecordingRenderer;
class FolderAssets;
}  // namespace headless
}  // namespace eng

namespace corvalen {

// Library entry, drawing-context attributes, launch; then, as a testing aid, the play area of
// the given level in place of the splash.
void startGame(eng::Runtime& runtime, std::optional<int> level);
// Background, foreground and reward as the host delivers them.
GameHooks standardHooks();
// Lets the headless renderer write screenshots (software painter); in a build without SDL a
// screenshot only says that it is not available.
void installPainter(eng::headless::RecordingRenderer& renderer, eng::headless::FolderAssets& assets);
// Runs the game in a window until it is closed; returns the exit status.
int runWindow(const Options& options, const std::string& defaultStore);

}  // namespace corvalen
