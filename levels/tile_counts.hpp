#pragma once
// The number of tiles N of each level 1 to 120 (always a multiple of 3).

// N of the level, or 0 for a level outside 1 to 120.
int TileCountOfLevel(int level);

// The scale of every tile box of the level: 0.8 on levels 1 to 16 and 40, 57, 69, 74; else 0.7.
float TileScaleOfLevel(int level);
