#pragma once
// Recycled memory for the small objects that come and go every few frames: actions, their
// step lists, timers and listener records. They take it from one standard pool resource
// (std::pmr::synchronized_pool_resource) that keeps freed blocks by size, up to 512 bytes, and
// hands them out again, so that once the game has run a while taking a tile or arming a timer
// allocates nothing. Larger blocks go to the heap as usual. Under AddressSanitizer every block
// goes to the heap, so that misuse is still caught.
#include <cstddef>
#include <memory_resource>
#include <new>

namespace eng::pool {

// The shared resource (the default heap resource under AddressSanitizer). It is never destroyed:
// blocks may be handed back during exit.
std::pmr::memory_resource* resource();

// The size asked of the resource for a block: rounded up to a multiple of the alignment (a
// power of two), since libstdc++'s pools keep blocks of 24, 48, 80... bytes, which are aligned
// only as far as their size allows, and choose the pool by size.
constexpr std::size_t blockSize(std::size_t bytes, std::size_t align) { return (bytes + align - 1) & ~(align - 1); }

// A block of at least the given size, aligned to align.
inline void* take(std::size_t bytes, std::size_t align) { return resource()->allocate(blockSize(bytes, align), align); }
// Hands back a block that take() gave out for the same size and alignment.
inline void give(void* block, std::size_t bytes, std::size_t align) noexcept {
  resource()->deallocate(block, blockSize(bytes, align), align);
}

// Gives a class (and the classes derived from it) pooled memory aligned as the class asks; the
// derived classes need a virtual destructor in the base so that the size handed back is the
// object's own.
struct Pooled {
  static void* operator new(std::size_t bytes) { return take(bytes, __STDCPP_DEFAULT_NEW_ALIGNMENT__); }
  static void* operator new(std::size_t bytes, std::align_val_t align) {
    return take(bytes, static_cast<std::size_t>(align));
  }
  static void operator delete(void* block, std::size_t bytes) noexcept {
    give(block, bytes, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  }
  static void operator delete(void* block, std::size_t bytes, std::align_val_t align) noexcept {
    give(block, bytes, static_cast<std::size_t>(align));
  }
};

// A standard allocator on the shared resource, for containers that live and die with pooled
// objects. Unlike std::pmr::polymorphic_allocator it holds no pointer and a copied container
// stays on the pool.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(take(n * sizeof(T), alignof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { give(p, n * sizeof(T), alignof(T)); }
  template <class U>
  friend bool operator==(const Allocator&, const Allocator<U>&) noexcept {
    return true;
  }
};

}  // namespace eng::pool
