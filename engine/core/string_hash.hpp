#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace eng {

// Hashes std::string keys and std::string_view look-ups alike, so a map keyed by name can be
// searched with a view without building a string.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace eng
