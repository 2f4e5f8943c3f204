#include "engine/core/memory_pool.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

bool alignedTo(const void* p, std::size_t align) { return reinterpret_cast<std::uintptr_t>(p) % align == 0; }

template <std::size_t Align, std::size_t Bytes>
struct alignas(Align) Block : eng::pool::Pooled {
  unsigned char bytes[Bytes];
};

// Many at once, so that blocks from inside a chunk are seen, not only its first.
template <class T>
void expectAligned(const char* name) {
  SCOPED_TRACE(name);
  std::vector<std::unique_ptr<T>> objects;
  for (int i = 0; i < 64; ++i) {
    objects.push_back(std::make_unique<T>());
    ASSERT_TRUE(alignedTo(objects.back().get(), alignof(T))) << "object " << i << " of " << sizeof(T) << " bytes";
  }
  std::vector<T, eng::pool::Allocator<T>> list(9);
  EXPECT_TRUE(alignedTo(list.data(), alignof(T))) << "a pooled list of them";
}

// The plain operator new promises __STDCPP_DEFAULT_NEW_ALIGNMENT__ (8 bytes on 32-bit ARM, 16 on
// 64-bit CPUs); a class that asks for more gets it through the aligned form, pooled too.
TEST(MemoryPool, BlocksAreAlignedAsTheirClassAsks) {
  expectAligned<Block<1, 20>>("1-aligned, 20 bytes");
  expectAligned<Block<8, 24>>("8-aligned, 24 bytes");
  expectAligned<Block<16, 24>>("16-aligned, 32 bytes");
  expectAligned<Block<16, 40>>("16-aligned, 48 bytes");
  expectAligned<Block<32, 40>>("32-aligned, 64 bytes");
  expectAligned<Block<32, 70>>("32-aligned, 96 bytes");
  expectAligned<Block<64, 100>>("64-aligned, 128 bytes");
  expectAligned<Block<64, 600>>("64-aligned, beyond the pools");
}

}  // namespace
