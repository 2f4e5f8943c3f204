#pragma once
// The covering rule: a tile at rest on the board covers a lower-numbered tile when its box
// reaches to within 1 unit of that tile's centre.
#include <vector>

#include "engine/core/geometry.hpp"

// Distance from a tile's centre within which a higher tile's box covers it.
inline constexpr float kCoverRadius = 1.0f;

// The box rectangle of a tile centred at pos, scaled by scale, whose image is box.
eng::Rect TileBoxAt(eng::Vec2 pos, float scale, eng::Size box);

// True when the upper tile's box reaches the lower tile's centre.
inline bool CoversCentre(const eng::Rect& upperBox, eng::Vec2 lowerCentre) {
  return upperBox.intersectsCircle(lowerCentre, kCoverRadius);
}

// For a board at rest with every tile present: covered[i] for tiles 1..N (index 0 unused),
// where positions[i - 1] is tile i's centre.
std::vector<bool> CoveredTiles(const std::vector<eng::Vec2>& positions, float scale, eng::Size box);

// The covering of a whole board, the same answer as testing every pair: for tiles 1..n
// (index 0 unused) with centres centre[i], where covers[i] tells whether tile i covers at all
// (at rest on the board) and box[i] is its box then, sets covered[j] to whether a higher
// covering tile i > j reaches tile j's centre.
void CoverTiles(int n, const eng::Vec2* centre, const eng::Rect* box, const bool* covers, bool* covered);
