#pragma once
// Input scripts: one event per line, "at T verb [args]", times in seconds from start,
// positions in design units; "#" starts a comment.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalen {

struct ScriptEvent {
  enum class Kind { Down, Move, Up, Tap, Back, Reward, Background, Foreground, Dump, Shot, Quit, ExitAnswer } kind;
  double time = 0;
  float x = 0, y = 0;
  std::string path;  // shot
  bool yes = false;  // exitpopup: the answer
  int line = 0;
};

// Parses one line; empty for blank and comment lines. A malformed line sets error: among
// them a time the clock cannot hold (beyond about 7.7e13 s, see eng::kMaxTicks).
std::optional<ScriptEvent> parseScriptLine(std::string_view line, int lineNumber, std::string& error);

// What reading one line of a script file gave.
enum class ScriptRead { Line, End, Error };

// Reads the next line of a script file whole, whatever its length, without its newline. Error
// when the file cannot be read (a folder, no memory for the line), End at its end.
ScriptRead readScriptLine(std::FILE* in, std::string& line);

// Parses a whole script; malformed lines are reported in errors and skipped.
std::vector<ScriptEvent> parseScript(std::string_view text, std::vector<std::string>& errors);

}  // namespace corvalen
