#include "engine/core/block_pool.hpp"

#include <mutex>
#include <new>

namespace eng::pool {
namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kLargest = 512;
constexpr std::size_t kClasses = kLargest / kStep;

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

struct FreeBlock {
  FreeBlock* next;
};

// Lists of free blocks by size class. Blocks are never returned to the heap: the pool holds
// at most what the busiest moment needed.
struct Lists {
  std::mutex mutex;
  FreeBlock* head[kClasses] = {};
};

Lists& lists() {
  static Lists* l = new Lists;  // never destroyed: blocks may be handed back during exit
  return *l;
}

std::size_t classOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }

}  // namespace

void* take(std::size_t bytes) {
  if (!kRecycle || bytes > kLargest) return ::operator new(bytes);
  const std::size_t c = classOf(bytes);
  Lists& l = lists();
  {
    std::lock_guard lock(l.mutex);
    if (FreeBlock* b = l.head[c]) {
      l.head[c] = b->next;
      return b;
    }
  }
  return ::operator new((c + 1) * kStep);
}

void give(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (!kRecycle || bytes > kLargest) {
    ::operator delete(block);
    return;
  }
  Lists& l = lists();
  std::lock_guard lock(l.mutex);
  auto* b = static_cast<FreeBlock*>(block);
  const std::size_t c = classOf(bytes);
  b->next = l.head[c];
  l.head[c] = b;
}

}  // namespace eng::pool
