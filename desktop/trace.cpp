/*
 * Writes engine events, log messages and scene dumps as plain text lines. Events and logs are
 * stamped with the time callback at the moment of writing, while a dump carries no times and walks
 * the node tree depth first, printing each node before its children. Nothing here flushes the
 * stream.
 */
#include "desktop/trace.hpp"

#include <cstdio>

#include "engine/scene/node.hpp"

namespace corvalen {
namespace {

// Six significant digits without trailing zeros: 100 gives "100" and 0.5 gives "0.5".
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

void dumpNode(std::FILE* out, const eng::Node& node, int depth) {
  // The width pads an empty string, so depth 2 prints four spaces and the root none.
  std::fprintf(out, "%*s%s\n", depth * 2, "", describeNode(node).c_str());
  for (const eng::Node* child : node.childrenInDrawOrder()) dumpNode(out, *child, depth + 1);
}

}  // namespace

void Trace::event(std::string_view word, std::string_view text) {
  // The views need not end in a null character, so their lengths are passed as precisions, which
  // printf requires to be int.
  std::fprintf(out_, "%.3f %.*s %.*s\n", now_(), static_cast<int>(word.size()), word.data(),
               static_cast<int>(text.size()), text.data());
}

void Trace::line(eng::LogLevel, std::string_view, std::string_view text) {
  std::fprintf(out_, "%.3f log \"%.*s\"\n", now_(), static_cast<int>(text.size()), text.data());
}

std::string describeNode(const eng::Node& n) {
  // The content rectangle in world coordinates, printed as wbox; pos and size are the node's own
  // values.
  const eng::Rect box = eng::transformRect({{0, 0}, n.contentSize()}, n.nodeToWorld());
  std::string s = n.className();
  s += " \"" + std::string(n.describe()) + "\"";
  s += " pos=(" + num(n.position().x) + "," + num(n.position().y) + ")";
  s += " scale=(" + num(n.scaleX()) + "," + num(n.scaleY()) + ")";
  s += " rot=" + num(n.rotation());
  s += " anchor=(" + num(n.anchorPoint().x) + "," + num(n.anchorPoint().y) + ")";
  s += " size=(" + num(n.contentSize().width) + "," + num(n.contentSize().height) + ")";
  s += " wbox=(" + num(box.minX()) + "," + num(box.minY()) + "," + num(box.maxX()) + "," + num(box.maxY()) + ")";
  s += " visible=" + std::string(n.isVisible() ? "1" : "0");
  s += " opacity=" + std::to_string(n.opacity());
  s += " tag=" + std::to_string(n.tag());
  s += " name=\"" + n.name() + "\"";
  s += " z=" + std::to_string(n.localZOrder());
  s += " gz=" + num(n.globalZOrder());
  s += " actions=" + std::to_string(n.runningActionCount());
  return s;
}

void dumpTree(std::FILE* out, const eng::Node* root) {
  std::fprintf(out, "dump begin\n");
  // A null root still prints the begin and end lines.
  if (root) dumpNode(out, *root, 0);
  std::fprintf(out, "dump end\n");
}

}  // namespace corvalen
