// The script reader on arbitrary bytes: read line by line from a file as the program does,
// each line parsed; every event accepted must lie within the clock's range.
#include <stdio.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/script.hpp"
#include "engine/core/time.hpp"
#include "fuzz/quiet_log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::silenceLog();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::FILE* in = fmemopen(bytes.data(), bytes.size(), "r");
  if (!in) return 0;  // fmemopen refuses an empty buffer on some C libraries
  std::string line, error;
  int lines = 0;
  for (int n = 1; corvalen::readScriptLine(in, line) == corvalen::ScriptRead::Line; ++n) {
    lines = n;
    if (auto e = corvalen::parseScriptLine(line, n, error)) {
      if (!(e->time >= 0) || !eng::fitsTicks(e->time) || e->line != n) std::abort();
      (void)eng::toTicks(e->time);
    } else if (!error.empty() && error.rfind("line " + std::to_string(n) + ": ", 0) != 0) {
      std::abort();  // a malformed line is reported with its own number
    }
  }
  std::fclose(in);
  // The whole-text reader sees the same lines.
  std::vector<std::string> errors;
  for (const auto& e : corvalen::parseScript(bytes, errors))
    if (e.line < 1 || e.line > lines) std::abort();
  return 0;
}
