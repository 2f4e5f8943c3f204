#include "levels/data_file_l2.hpp"

#include <charconv>
#include <string>

#include "app/globals.hpp"
#include "engine/core/log.hpp"
#include "levels/layouts_51_100.hpp"
#include "levels/tile_counts.hpp"

namespace {

constexpr int kFirstLevel = 51;
constexpr int kLastLevel = 100;
// Anchor y of the levels that test isIphon5, in design units.
constexpr float kIphon5AnchorY = 777.0f;
constexpr float kOtherAnchorY = 800.0f;

struct Point {
  int x = 0, y = 0;
};

// Reads the table notation from left to right; every read skips leading blanks.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  bool done() {
    skipBlanks();
    return s_.empty();
  }
  bool literal(std::string_view word) {
    skipBlanks();
    if (!s_.starts_with(word)) return false;
    s_.remove_prefix(word.size());
    return true;
  }
  bool integer(int& value) {
    skipBlanks();
    const auto [end, ec] = std::from_chars(s_.data(), s_.data() + s_.size(), value);
    if (ec != std::errc()) return false;
    s_.remove_prefix(static_cast<std::size_t>(end - s_.data()));
    return true;
  }
  // "a" or "a-b" with a <= b.
  bool range(int& first, int& last) {
    if (!integer(first)) return false;
    last = first;
    if (!literal("-")) return true;
    return integer(last) && last >= first;
  }
  // "(x, y)".
  bool point(Point& p) { return literal("(") && integer(p.x) && literal(",") && integer(p.y) && literal(")"); }

 private:
  void skipBlanks() {
    while (!s_.empty() && (s_.front() == ' ' || s_.front() == '\n')) s_.remove_prefix(1);
  }
  std::string_view s_;
};

// Splits "item; item; ..." and hands each item to the reader; false as soon as one fails.
template <class Reader>
bool EachPart(std::string_view text, Reader&& read) {
  while (true) {
    const std::size_t end = text.find(';');
    if (!read(text.substr(0, end))) return false;
    if (end == std::string_view::npos) return true;
    text.remove_prefix(end + 1);
  }
}

// One row appended to the entries read so far.
bool ReadRow(std::string_view row, std::vector<Point>& points) {
  Scanner sc(row);
  int first = 0, last = 0;
  if (!sc.range(first, last) || first != static_cast<int>(points.size()) + 1) return false;
  const int count = last - first + 1;
  if (sc.literal("as")) {
    int from = 0, to = 0;
    if (!sc.range(from, to) || to - from != last - first || from < 1 || to >= first) return false;
    Point move;
    if (sc.literal(",") && !(sc.literal("moved") && sc.literal("by") && sc.point(move))) return false;
    if (!sc.done()) return false;
    for (int k = 0; k < count; ++k) {
      const Point p = points[static_cast<std::size_t>(from - 1 + k)];
      points.push_back({p.x + move.x, p.y + move.y});
    }
    return true;
  }
  Point start;
  if (!sc.point(start)) return false;
  if (!sc.literal("to")) {
    if (count != 1 || !sc.done()) return false;
    points.push_back(start);
    return true;
  }
  Point end;
  if (!sc.point(end) || !sc.done() || count < 2) return false;
  const int steps = count - 1;
  if ((end.x - start.x) % steps != 0 || (end.y - start.y) % steps != 0) return false;
  const Point step{(end.x - start.x) / steps, (end.y - start.y) / steps};
  for (int k = 0; k < count; ++k) points.push_back({start.x + step.x * k, start.y + step.y * k});
  return true;
}

std::vector<eng::Vec2> ToVec2(const std::vector<Point>& points) {
  std::vector<eng::Vec2> out;
  out.reserve(points.size());
  for (const Point& p : points) out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  return out;
}

// The table of the level's body and the shift of its anchors' x.
const LayoutTableL2* BodyOfLevel(int level, float& anchorShiftX) {
  anchorShiftX = 0;
  for (const SharedBodyL2& s : kSharedBodiesL2) {
    if (s.level == level) {
      level = s.bodyLevel;
      anchorShiftX = s.anchorShiftX;
      break;
    }
  }
  for (const LayoutTableL2& t : kLayoutTablesL2)
    if (t.level == level) return &t;
  return nullptr;
}

void LogBadLayout(int level, std::string_view what) {
  eng::logMessage(eng::LogLevel::Error, "levels",
                  "layout of level " + std::to_string(level) + " " + std::string(what) + "; nothing written");
}

}  // namespace

std::optional<std::vector<eng::Vec2>> ExpandLayoutRowsL2(std::string_view rows) {
  while (!rows.empty() && (rows.back() == ' ' || rows.back() == '\n')) rows.remove_suffix(1);
  if (!rows.ends_with('.')) return std::nullopt;
  rows.remove_suffix(1);
  std::vector<Point> points;
  if (!EachPart(rows, [&](std::string_view row) { return ReadRow(row, points); })) return std::nullopt;
  return ToVec2(points);
}

std::optional<std::vector<eng::Vec2>> ExpandAnchorsL2(std::string_view anchors, int count) {
  if (count < 1) return std::nullopt;
  std::vector<Point> perEntry(static_cast<std::size_t>(count));
  std::vector<bool> given(static_cast<std::size_t>(count), false);
  auto give = [&](int entry, Point anchor) {
    if (entry < 1 || entry > count || given[static_cast<std::size_t>(entry - 1)]) return false;
    given[static_cast<std::size_t>(entry - 1)] = true;
    perEntry[static_cast<std::size_t>(entry - 1)] = anchor;
    return true;
  };
  const bool read = EachPart(anchors, [&](std::string_view group) {
    Scanner sc(group);
    Point anchor;
    if (!sc.point(anchor)) return false;
    if (sc.done()) {  // one anchor for the whole level
      for (int e = 1; e <= count; ++e)
        if (!give(e, anchor)) return false;
      return true;
    }
    if (!sc.literal("for")) return false;
    do {
      int first = 0, last = 0;
      if (!sc.range(first, last)) return false;
      for (int e = first; e <= last; ++e)
        if (!give(e, anchor)) return false;
    } while (sc.literal(","));
    return sc.done();
  });
  if (!read) return std::nullopt;
  for (bool g : given)
    if (!g) return std::nullopt;
  return ToVec2(perEntry);
}

void DataFile_L2::WriteLevel(int level) {
  float anchorShiftX = 0;
  const LayoutTableL2* table = BodyOfLevel(level, anchorShiftX);
  if (!table) {
    // Levels of other layers are not this layer's to write.
    if (level >= kFirstLevel && level <= kLastLevel) LogBadLayout(level, "is missing");
    return;
  }
  const int n = TileCountOfLevel(level);
  const auto positions = ExpandLayoutRowsL2(table->rows);
  if (!positions || static_cast<int>(positions->size()) != n || n >= kTilePosCount) {
    LogBadLayout(level, "does not give its " + std::to_string(n) + " entries");
    return;
  }
  const auto anchors = ExpandAnchorsL2(table->anchors, n);
  if (!anchors) {
    LogBadLayout(level, "has anchors that do not cover each entry once");
    return;
  }
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    // The offset is taken against the anchor the table was written with, before the anchor
    // is moved for a shared body or chosen by isIphon5.
    const eng::Vec2 offset = (*positions)[k] - (*anchors)[k];
    eng::Vec2 anchor = (*anchors)[k];
    anchor.x += anchorShiftX;
    if (table->anchorYByIphon5) anchor.y = isIphon5 ? kIphon5AnchorY : kOtherAnchorY;
    // Single precision in this order: scale, times anchor, plus offset, kept in separate
    // statements so that no fused multiply-add merges them.
    float x = DesignScaleX() * anchor.x;
    x = x + offset.x;
    float y = DesignScaleY() * anchor.y;
    y = y + offset.y;
    TilePOS[i + 1] = {x, y};
  }
}
