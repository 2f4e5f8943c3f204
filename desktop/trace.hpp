#pragma once
// The trace: one line per observable event, "T word rest" with T in seconds (three
// decimals), and the scene dump.
#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/log.hpp"
#include "engine/services/runtime.hpp"

namespace eng {
class Node;
}

namespace corvalen {

class Trace final : public eng::EventSink, public eng::LogSink {
 public:
  // Writes to out; now() gives the time stamped on each line.
  Trace(std::FILE* out, std::function<double()> now) : out_(out), now_(std::move(now)) {}
  void event(std::string_view word, std::string_view text) override;
  void line(eng::LogLevel level, std::string_view tag, std::string_view text) override;
  void flush() { std::fflush(out_); }
  std::FILE* out() const { return out_; }

 private:
  std::FILE* out_;
  std::function<double()> now_;
};

// Prints "dump begin", one line per node of the tree (each node before its children,
// children in drawing order, two spaces of indent per depth), then "dump end".
void dumpTree(std::FILE* out, const eng::Node* root);
// One node's dump line without indent.
std::string describeNode(const eng::Node& node);

}  // namespace corvalen
