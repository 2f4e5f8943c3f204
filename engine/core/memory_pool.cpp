#include "engine/core/memory_pool.hpp"

namespace eng::pool {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
#endif

}  // namespace

std::pmr::memory_resource* resource() {
  if constexpr (!kRecycle) return std::pmr::new_delete_resource();
  // Synchronized: the game's objects live on its own thread, but nothing stops a test or a
  // host callback from making an action elsewhere.
  static auto* pool = new std::pmr::synchronized_pool_resource(
      std::pmr::pool_options{.max_blocks_per_chunk = 0, .largest_required_pool_block = 512},
      std::pmr::new_delete_resource());
  return pool;
}

}  // namespace eng::pool
