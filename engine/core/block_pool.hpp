#pragma once
// Recycled memory for the small objects that come and go every few frames: actions, their
// step lists, timers and listener records. Freed blocks are kept by size (in steps of 16
// bytes, up to 512) and handed out again, so that once the game has run a while taking a
// tile or arming a timer allocates nothing. Larger blocks go to the heap as usual. Under
// AddressSanitizer every block goes to the heap, so that misuse is still caught.
#include <cstddef>
#include <new>

namespace eng::pool {

// A block of at least the given size, aligned for any object of up to 16-byte alignment.
void* take(std::size_t bytes);
// Hands back a block that take() gave out for the same size.
void give(void* block, std::size_t bytes) noexcept;

// Gives a class (and the classes derived from it) pooled memory; the derived classes need a
// virtual destructor in the base so that the size handed back is the object's own.
struct Pooled {
  static void* operator new(std::size_t bytes) { return take(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { give(block, bytes); }
};

// A standard allocator on the pool, for containers that live and die with pooled objects.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { give(p, n * sizeof(T)); }
  template <class U>
  friend bool operator==(const Allocator&, const Allocator<U>&) noexcept {
    return true;
  }
};

}  // namespace eng::pool
