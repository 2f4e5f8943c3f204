#pragma once
// One hash for the maps keyed by name, so that they can be searched with a string_view.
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

// Folds one more value into a hash of several fields.
inline void hashMix(std::size_t& h, std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

}  // namespace eng
