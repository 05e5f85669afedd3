// The arena: alignment, blocks that never overlap or move unless grown,
// growth in place and by copy, large blocks, the installed arena, and
// what sanitizer builds see of memory it has not handed out.
#include "base/arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "tests/support/checks.h"

namespace fx {
namespace {

using testing::internal_error_of;

bool aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 8 == 0; }

TEST(ArenaTest, BlocksAreAlignedDisjointAndKeepTheirBytes) {
  Arena arena;
  char* blocks[3000];
  // Sizes from 1 byte to past a chunk, so that chunks and large blocks mix.
  for (size_t i = 0; i < 3000; ++i) {
    size_t size = 1 + (i * 37) % 2000 + (i % 500 == 0 ? 70000 : 0);
    blocks[i] = static_cast<char*>(arena.alloc(size));
    ASSERT_TRUE(aligned(blocks[i])) << i;
    std::memset(blocks[i], static_cast<int>(i & 0xff), size);
  }
  for (size_t i = 0; i < 3000; ++i) {
    size_t size = 1 + (i * 37) % 2000 + (i % 500 == 0 ? 70000 : 0);
    for (size_t k = 0; k < size; k += 97) ASSERT_EQ(blocks[i][k], static_cast<char>(i & 0xff)) << i;
    ASSERT_EQ(blocks[i][size - 1], static_cast<char>(i & 0xff)) << i;
  }
}

TEST(ArenaTest, GrowingExtendsTheLatestBlockInPlaceAndCopiesOthers) {
  Arena arena;
  char* a = static_cast<char*>(arena.alloc(16));
  std::memcpy(a, "0123456789abcdef", 16);
  char* same = static_cast<char*>(arena.grow(a, 16, 64));
  EXPECT_EQ(same, a);
  EXPECT_EQ(std::memcmp(same, "0123456789abcdef", 16), 0);

  char* other = static_cast<char*>(arena.alloc(8));
  (void)other;
  char* moved = static_cast<char*>(arena.grow(same, 64, 128));
  EXPECT_NE(moved, same);
  EXPECT_EQ(std::memcmp(moved, "0123456789abcdef", 16), 0);

  // From a small block to a large one (64 KiB and more), and a large one
  // growing on its own allocation.
  char* large = static_cast<char*>(arena.grow(moved, 128, 100000));
  EXPECT_EQ(std::memcmp(large, "0123456789abcdef", 16), 0);
  large[99999] = 'z';
  char* larger = static_cast<char*>(arena.grow(large, 100000, 1000000));
  EXPECT_EQ(std::memcmp(larger, "0123456789abcdef", 16), 0);
  EXPECT_EQ(larger[99999], 'z');
  EXPECT_TRUE(aligned(larger));
}

// A size whose rounding or header would wrap is refused, not served with
// a block too small for it.
TEST(ArenaTest, ImpossibleSizesAreRefused) {
  Arena arena;
  EXPECT_THROW(arena.alloc(static_cast<size_t>(-1)), std::bad_alloc);
  EXPECT_THROW(arena.alloc(static_cast<size_t>(-1) - 7), std::bad_alloc);
  void* block = arena.alloc(8);
  EXPECT_THROW(arena.grow(block, 8, static_cast<size_t>(-1)), std::bad_alloc);
}

TEST(ArenaTest, TheInstalledArenaServesArenaAllocUntilItsScopeEnds) {
  EXPECT_EQ(internal_error_of([] { arena_alloc(8); }), "no fx::Context is installed on this thread");
  Arena outer;
  {
    ArenaScope a(outer);
    int* x = make<int>(5);
    EXPECT_EQ(*x, 5);
    Arena inner;
    {
      ArenaScope b(inner);
      EXPECT_NE(arena_alloc(8), nullptr);
    }
    char* grown = static_cast<char*>(arena_grow(nullptr, 0, 24));
    EXPECT_TRUE(aligned(grown));
  }
  EXPECT_EQ(internal_error_of([] { arena_grow(nullptr, 0, 8); }),
            "no fx::Context is installed on this thread");
}

// In sanitizer builds what the arena has not handed out is poisoned: the
// red zone after each block, the rest of a chunk, and a block that growth
// moved away from. Reads and writes there are reported where they happen.
TEST(ArenaTest, SanitizerBuildsReportAccessOutsideTheBlocks) {
  FX_REQUIRE_POISON();
  EXPECT_DEATH(
      {
        Arena arena;
        char* a = static_cast<char*>(arena.alloc(8));
        (void)arena.alloc(8);
        a[8] = 1;
      },
      testing::kPoisonedRead);
  EXPECT_DEATH(
      {
        Arena arena;
        char* a = static_cast<char*>(arena.alloc(24));
        volatile char past = a[100];
        (void)past;
      },
      testing::kPoisonedRead);
  EXPECT_DEATH(
      {
        Arena arena;
        char* a = static_cast<char*>(arena.alloc(8));
        (void)arena.alloc(8);
        (void)arena.grow(a, 8, 64);
        volatile char stale = a[0];
        (void)stale;
      },
      testing::kPoisonedRead);
  // The same accesses inside blocks, after in-place growth too, are fine.
  Arena arena;
  char* a = static_cast<char*>(arena.alloc(8));
  a[7] = 1;
  char* b = static_cast<char*>(arena.grow(a, 8, 40));
  ASSERT_EQ(a, b);
  b[39] = 2;
  EXPECT_EQ(b[7], 1);
}

}  // namespace
}  // namespace fx
