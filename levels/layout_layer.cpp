/*
 * Turns row notation into board positions and stores them in TilePOS. When the layer initialises,
 * it hands the selected level to the subclass's WriteLevel and then runs CommonTail.
 * ParseLevelRows gives unscaled points, or nothing at all if one number or run is bad, and
 * WriteTilePositions scales them into the table.
 */
#include "levels/layout_layer.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "app/globals.hpp"
#include "engine/core/log.hpp"

bool LevelLayoutLayer::init() {
  WriteLevel(SelectedPlayArea);
  CommonTail();
  return true;
}

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

std::optional<float> number(std::string_view s) {
  s = trim(s);
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must use up the whole trimmed text, so "12x", "1 2" and an empty item are refused.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::vector<eng::Vec2>> ParseLevelRows(std::string_view text) {
  text = trim(text);
  if (text.empty() || text.back() != '.') return std::nullopt;
  text.remove_suffix(1);
  std::vector<eng::Vec2> points;
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    std::string_view row = text.substr(0, end);
    // Without a further ";" the rest becomes empty, which ends the loop after this row.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const std::size_t colon = row.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto y = number(row.substr(0, colon));
    if (!y) return std::nullopt;
    std::string_view items = row.substr(colon + 1);
    while (!items.empty()) {
      const std::size_t comma = items.find(',');
      std::string_view item = trim(items.substr(0, comma));
      items = comma == std::string_view::npos ? std::string_view{} : items.substr(comma + 1);
      const std::size_t dots = item.find("..");
      if (dots == std::string_view::npos) {
        const auto x = number(item);
        if (!x) return std::nullopt;
        points.push_back({*x, *y});
        continue;
      }
      const std::size_t slash = item.find('/');
      // A "/" before the ".." would make the length of the middle part below wrap around.
      if (slash == std::string_view::npos || slash < dots) return std::nullopt;
      const auto a = number(item.substr(0, dots));
      const auto b = number(item.substr(dots + 2, slash - dots - 2));
      const auto s = number(item.substr(slash + 1));
      if (!a || !b || !s || *s == 0) return std::nullopt;
      const float span = (*b - *a) / *s;
      // "100..300/50" has span 4 and gives 100, 150, 200, 250, 300. A falling run needs a negative
      // step, since a negative span is refused.
      if (span < 2 || std::floor(span) != span) return std::nullopt;  // a run has at least three values
      for (int k = 0; k <= static_cast<int>(span); ++k) points.push_back({*a + *s * static_cast<float>(k), *y});
    }
  }
  return points;
}

void WriteTilePositions(const std::vector<eng::Vec2>& points) {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  // Point 0 goes to TilePOS[1], as tiles count from 1; points beyond the table's end are dropped.
  for (std::size_t i = 0; i < points.size() && i + 1 < kTilePosCount; ++i) {
    const float x = sx * points[i].x;
    const float y = sy * points[i].y;
    TilePOS[i + 1] = {x, y};
  }
}
