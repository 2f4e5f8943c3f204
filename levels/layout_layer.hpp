#pragma once
// The level layout layer: a screen-template layer that draws nothing and whose
// initialisation writes the current level's tile home positions into TilePOS.
#include <optional>
#include <string_view>
#include <vector>

#include "app/screen_template.hpp"

class LevelLayoutLayer : public ScreenLayer {
 public:
  bool init() override;
  // Does nothing for any key.
  void onKeyReleased(eng::KeyCode) override {}

 protected:
  // Writes entries 1 to N of the current level when it is one this layer holds.
  virtual void WriteLevel(int level) = 0;
};

// A level's positions in row notation: rows "y: items" separated by ";" and ended by ".",
// items separated by ",", an item a single x or a run "a..b/s" (a, a+s, ..., b).
// Empty when the text does not follow the notation.
std::optional<std::vector<eng::Vec2>> ParseLevelRows(std::string_view rows);

// Writes TilePOS[1..] from base points scaled by the design scale (single precision:
// x = sx * X, y = sy * Y).
void WriteTilePositions(const std::vector<eng::Vec2>& points);
