#include "levels/layouts_1_50.hpp"

// Levels 11 to 50 are added here.
const std::span<const LevelRows> kLayouts11To50{};
