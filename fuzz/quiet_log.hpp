#pragma once
// The fuzz targets' log: every line is dropped, so that a run prints only libFuzzer's own
// reports (damaged input is logged on nearly every call).
#include "engine/core/log.hpp"

namespace fuzz {

inline void silenceLog() {
  struct Quiet final : eng::LogSink {
    void line(eng::LogLevel, std::string_view, std::string_view) override {}
  };
  static Quiet quiet;
  eng::setLogSink(&quiet);
}

}  // namespace fuzz
