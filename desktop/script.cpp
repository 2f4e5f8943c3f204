/*
 * Turns script text into ScriptEvents, one line at a time: the time, a verb looked up in kVerbs,
 * then what that verb needs. parseScriptLine has three outcomes: an event, nothing with an empty
 * error for a blank or comment line, or nothing with error set. readScriptLine takes single lines
 * from a stream, while parseScript works through a whole text.
 */
#include "desktop/script.hpp"

#include <stdio.h>  // getline

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/core/time.hpp"

namespace corvalen {
namespace {

struct Verb {
  const char* word;
  ScriptEvent::Kind kind;
  // True when X and Y must follow the word.
  bool point;
};

constexpr Verb kVerbs[] = {
    {"down", ScriptEvent::Kind::Down, true},
    {"move", ScriptEvent::Kind::Move, true},
    {"up", ScriptEvent::Kind::Up, true},
    {"tap", ScriptEvent::Kind::Tap, true},
    {"back", ScriptEvent::Kind::Back, false},
    {"reward", ScriptEvent::Kind::Reward, false},
    {"background", ScriptEvent::Kind::Background, false},
    {"foreground", ScriptEvent::Kind::Foreground, false},
    {"dump", ScriptEvent::Kind::Dump, false},
    {"shot", ScriptEvent::Kind::Shot, false},
    {"quit", ScriptEvent::Kind::Quit, false},
    {"exitpopup", ScriptEvent::Kind::ExitAnswer, false},
};

}  // namespace

std::optional<ScriptEvent> parseScriptLine(std::string_view raw, int lineNumber, std::string& error) {
  error.clear();
  // Everything from '#' on is dropped before parsing, so a shot path cannot contain one.
  std::string line(raw.substr(0, raw.find('#')));
  std::istringstream in(line);
  std::string at, verb;
  if (!(in >> at)) return std::nullopt;  // blank or comment
  auto fail = [&](const std::string& why) -> std::optional<ScriptEvent> {
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return std::nullopt;
  };
  ScriptEvent e;
  e.line = lineNumber;
  if (at != "at" || !(in >> e.time) || !std::isfinite(e.time) || e.time < 0) return fail("expected 'at T' with T >= 0");
  // Runner::feed turns the time into ticks, so one that does not fit is refused here.
  if (!eng::fitsTicks(e.time)) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", e.time);
    return fail(std::string("time ") + text + " s is beyond the clock's range");
  }
  if (!(in >> verb)) return fail("missing event after the time");
  const Verb* found = nullptr;
  for (const Verb& v : kVerbs)
    if (verb == v.word) found = &v;
  if (!found) return fail("unknown event '" + verb + "'");
  e.kind = found->kind;
  if (found->point && !(in >> e.x >> e.y)) return fail("'" + verb + "' needs X Y");
  if (e.kind == ScriptEvent::Kind::Shot) {
    // Takes the rest of the line, so a path may hold spaces; trailing white space, such as the
    // '\r' of a CRLF line, is cut off below.
    std::getline(in >> std::ws, e.path);
    while (!e.path.empty() && std::isspace(static_cast<unsigned char>(e.path.back()))) e.path.pop_back();
    if (e.path.empty()) return fail("'shot' needs a PNG path");
  }
  if (e.kind == ScriptEvent::Kind::ExitAnswer) {
    std::string answer;
    in >> answer;
    if (answer != "yes" && answer != "no") return fail("'exitpopup' needs yes or no");
    e.yes = answer == "yes";
  }
  std::string extra;
  // "at 1 down 5 6 7" fails here on '7'; a shot has already taken its whole line.
  if (e.kind != ScriptEvent::Kind::Shot && (in >> extra)) return fail("unexpected '" + extra + "'");
  return e;
}

ScriptRead readScriptLine(std::FILE* in, std::string& line) {
  char* buffer = nullptr;
  std::size_t capacity = 0;
  const ssize_t n = ::getline(&buffer, &capacity, in);
  if (n >= 0) line.assign(buffer, static_cast<std::size_t>(n));
  std::free(buffer);
  // getline fails without setting the stream's error flag when memory runs out: only the end
  // of the file is an end.
  if (n < 0) return std::feof(in) && !std::ferror(in) ? ScriptRead::End : ScriptRead::Error;
  // A last line without a newline is still a Line; End comes with the next call.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return ScriptRead::Line;
}

std::vector<ScriptEvent> parseScript(std::string_view text, std::vector<std::string>& errors) {
  std::vector<ScriptEvent> events;
  std::istringstream in{std::string(text)};
  std::string line, error;
  int n = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so errors carry the text's own line numbers. A bad line
    // adds an error and the rest is still parsed.
    ++n;
    if (auto e = parseScriptLine(line, n, error)) {
      events.push_back(std::move(*e));
    } else if (!error.empty()) {
      errors.push_back(error);
    }
  }
  return events;
}

}  // namespace corvalen
