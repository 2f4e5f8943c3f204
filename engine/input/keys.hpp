#pragma once
// Key codes as the engine numbers them; the game handles only the back key.

namespace eng {

enum class KeyCode : int {
  None = 0,
  Back = 6,
  Menu = 15,
  Enter = 35,
  Space = 59,
  Escape = 6,  // the desktop's Escape is the back key
};

}  // namespace eng
