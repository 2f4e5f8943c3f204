#include "play/covering.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

eng::Rect TileBoxAt(eng::Vec2 pos, float scale, eng::Size box) {
  const float w = box.width * scale, h = box.height * scale;
  return {{pos.x - w / 2, pos.y - h / 2}, {w, h}};
}

std::vector<bool> CoveredTiles(const std::vector<eng::Vec2>& positions, float scale, eng::Size box) {
  const int n = static_cast<int>(positions.size());
  std::vector<eng::Vec2> centre(positions.size() + 1);
  std::vector<eng::Rect> boxes(positions.size() + 1);
  auto covers = std::make_unique<bool[]>(positions.size() + 1);
  auto covered = std::make_unique<bool[]>(positions.size() + 1);
  for (int i = 1; i <= n; ++i) {
    centre[static_cast<std::size_t>(i)] = positions[static_cast<std::size_t>(i - 1)];
    boxes[static_cast<std::size_t>(i)] = TileBoxAt(centre[static_cast<std::size_t>(i)], scale, box);
    covers[static_cast<std::size_t>(i)] = true;
  }
  CoverTiles(n, centre.data(), boxes.data(), covers.get(), covered.get());
  return std::vector<bool>(covered.get(), covered.get() + n + 1);
}

namespace {

// Beyond this distance from the origin, or for values that are not finite, the grid below is
// not used and every pair is tested.
constexpr double kGridReach = 1e6;
// How much farther than the cover radius a centre may lie from a box and still be tested: far
// more than the rounding of a float difference within the grid's reach.
constexpr double kGridMargin = kCoverRadius + 1.0;
// Cells per side of the grid at most, and the most tiles the grid takes.
constexpr int kGridSide = 32;
constexpr int kGridTiles = 512;

bool WithinReach(float v) { return std::isfinite(v) && std::fabs(v) <= kGridReach; }

void CoverByEveryPair(int n, const eng::Vec2* centre, const eng::Rect* box, const bool* covers, bool* covered) {
  for (int i = n; i >= 1; --i) {
    if (!covers[i]) continue;
    for (int j = i - 1; j >= 1; --j)
      if (!covered[j] && CoversCentre(box[i], centre[j])) covered[j] = true;
  }
}

}  // namespace

// The centres go into a grid of square cells at least as wide as the widest covering box (and
// its margin), so that a box reaches into at most two cells each way; each box then tests only
// the lower tiles in those cells that are not covered yet.
void CoverTiles(int n, const eng::Vec2* centre, const eng::Rect* box, const bool* covers, bool* covered) {
  if (n <= 0) return;
  std::fill(covered + 1, covered + n + 1, false);
  double x0 = centre[1].x, x1 = x0, y0 = centre[1].y, y1 = y0, widest = 0;
  bool gridded = true;
  for (int i = 1; i <= n && gridded; ++i) {
    const eng::Vec2 c = centre[i];
    gridded = WithinReach(c.x) && WithinReach(c.y);
    x0 = std::min<double>(x0, c.x), x1 = std::max<double>(x1, c.x);
    y0 = std::min<double>(y0, c.y), y1 = std::max<double>(y1, c.y);
    if (!covers[i]) continue;
    const eng::Rect& b = box[i];
    gridded = gridded && WithinReach(b.minX()) && WithinReach(b.maxX()) && WithinReach(b.minY()) &&
              WithinReach(b.maxY()) && b.size.width >= 0 && b.size.height >= 0;
    widest = std::max({widest, static_cast<double>(b.size.width), static_cast<double>(b.size.height)});
  }
  if (!gridded || n >= kGridTiles) {
    CoverByEveryPair(n, centre, box, covers, covered);
    return;
  }
  const double cell = std::max({widest + 2 * kGridMargin, (x1 - x0) / kGridSide, (y1 - y0) / kGridSide, 1.0});
  // Truncation, like any non-decreasing map, keeps every centre a box may reach within the
  // cells the box looks at (values below 0 only clamp to the first cell).
  const double perCell = 1 / cell;
  auto columnOf = [&](double x) { return static_cast<int>((x - x0) * perCell); };
  auto rowOf = [&](double y) { return static_cast<int>((y - y0) * perCell); };
  const int columns = columnOf(x1) + 1, rows = rowOf(y1) + 1;

  // Counting sort of the tiles by cell, each cell's tiles in increasing order.
  constexpr int kMaxCells = (kGridSide + 1) * (kGridSide + 1);
  const int cells = columns * rows;
  int start[kMaxCells + 1];
  std::fill(start, start + cells + 1, 0);
  int cellOf[kGridTiles];
  int byCell[kGridTiles];
  for (int j = 1; j <= n; ++j) {
    cellOf[j] = rowOf(centre[j].y) * columns + columnOf(centre[j].x);
    ++start[cellOf[j] + 1];
  }
  for (int c = 0; c < cells; ++c) start[c + 1] += start[c];
  int fill[kMaxCells];
  std::copy(start, start + cells, fill);
  for (int j = 1; j <= n; ++j) byCell[fill[cellOf[j]]++] = j;

  for (int i = n; i >= 2; --i) {
    if (!covers[i]) continue;
    const eng::Rect& b = box[i];
    const int c0 = std::max(columnOf(b.minX() - kGridMargin), 0),
              c1 = std::min(columnOf(b.maxX() + kGridMargin), columns - 1);
    const int r0 = std::max(rowOf(b.minY() - kGridMargin), 0), r1 = std::min(rowOf(b.maxY() + kGridMargin), rows - 1);
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) {
        const int cellIndex = r * columns + c;
        for (int k = start[cellIndex]; k < start[cellIndex + 1]; ++k) {
          const int j = byCell[k];
          if (j >= i) break;
          if (!covered[j] && CoversCentre(b, centre[j])) covered[j] = true;
        }
      }
    }
  }
}
