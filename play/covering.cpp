#include "play/covering.hpp"

eng::Rect TileBoxAt(eng::Vec2 pos, float scale, eng::Size box) {
  const float w = box.width * scale, h = box.height * scale;
  return {{pos.x - w / 2, pos.y - h / 2}, {w, h}};
}

std::vector<bool> CoveredTiles(const std::vector<eng::Vec2>& positions, float scale, eng::Size box) {
  const std::size_t n = positions.size();
  std::vector<bool> covered(n + 1, false);
  for (std::size_t i = n; i >= 1; --i) {
    const eng::Rect upper = TileBoxAt(positions[i - 1], scale, box);
    for (std::size_t j = i - 1; j >= 1; --j) {
      if (CoversCentre(upper, positions[j - 1])) covered[j] = true;
    }
  }
  return covered;
}
