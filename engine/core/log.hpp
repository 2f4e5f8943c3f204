#pragma once
// Engine log, system-log stand-in and the sink they write to.
#include <string_view>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

// Receives every log line; the composition root or a test installs one.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void line(LogLevel level, std::string_view tag, std::string_view text) = 0;
};

// Installs the sink (nullptr restores the default, which writes to standard error).
void setLogSink(LogSink* sink);

// The engine's formatted debug line, as game code writes it ("Button clicked ENDED").
void logLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A line from engine code about a fault it handled (missing asset, damaged file, ...).
void logMessage(LogLevel level, std::string_view tag, std::string_view text);

// The platform's system log (tag and priority); on the desktop it goes to the same sink.
void systemLog(LogLevel level, std::string_view tag, std::string_view text);

}  // namespace eng
