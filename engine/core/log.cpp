/*
 * Passes log lines to one shared sink, standard error unless another is installed; one mutex
 * covers both swapping and writing.
 */
#include "engine/core/log.hpp"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warn:
      return "warn";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

class StderrSink final : public LogSink {
 public:
  void line(LogLevel level, std::string_view tag, std::string_view text) override {
    // Views need not end in a zero byte, so their lengths are passed as precision.
    std::fprintf(stderr, "[%s] %.*s: %.*s\n", levelName(level), static_cast<int>(tag.size()), tag.data(),
                 static_cast<int>(text.size()), text.data());
  }
};

StderrSink gStderr;
LogSink* gSink = &gStderr;
std::mutex gMutex;

}  // namespace

void setLogSink(LogSink* sink) {
  std::lock_guard lock(gMutex);
  gSink = sink ? sink : &gStderr;
}

void logMessage(LogLevel level, std::string_view tag, std::string_view text) {
  // Held through the sink's call and not recursive, so line() must not log or call setLogSink.
  std::lock_guard lock(gMutex);
  gSink->line(level, tag, text);
}

void logLine(const char* fmt, ...) {
  char buf[1024];
  va_list args;
  va_start(args, fmt);
  // Longer text is cut to 1023 characters plus the closing zero byte.
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  logMessage(LogLevel::Debug, "engine", buf);
}

void systemLog(LogLevel level, std::string_view tag, std::string_view text) { logMessage(level, tag, text); }

}  // namespace eng
