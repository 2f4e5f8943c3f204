#pragma once
// The number of tiles N of each level 1 to 120 (always a multiple of 3).

// N of the level, or 0 for a level outside 1 to 120.
int TileCountOfLevel(int level);
