// Temporary scopes of the arena: what a scope hands out is taken back when
// it ends, nested scopes unwind in order, blocks from before a scope
// survive it, and a token stream built inside a scope is kept with its
// texts while the scope's temporaries go.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/fail.h"
#include "tests/support/checks.h"
#include "tokens/context.h"
#include "tokens/token.h"

namespace fx {
namespace {

TEST(TempScopeTest, ReleaseTakesBackChunksAndLargeBlocksMadeInside) {
  Context ctx;
  ContextScope installed(ctx);
  char* before = static_cast<char*>(arena_alloc(100));
  std::memset(before, 'b', 100);
  void* large_before = arena_alloc(100 * 1024);
  size_t held = ctx.held();
  void* first_inside = nullptr;
  {
    TempScope outer;
    void* small = arena_alloc(64);
    first_inside = small;
    void* large = arena_alloc(200 * 1024);
    EXPECT_TRUE(outer.made_here(small));
    EXPECT_TRUE(outer.made_here(large));
    EXPECT_FALSE(outer.made_here(before));
    EXPECT_FALSE(outer.made_here(large_before));
    {
      TempScope inner;
      // More than a chunk, so the scope takes chunks of its own.
      for (int i = 0; i < 100; ++i) arena_alloc(40 * 1024);
      EXPECT_TRUE(inner.made_here(arena_alloc(8)));
      EXPECT_FALSE(inner.made_here(small));
      EXPECT_TRUE(outer.made_here(small));
    }
    EXPECT_TRUE(outer.made_here(small));
    EXPECT_GT(ctx.held(), held);
  }
  // What is left is what was there, and one spare chunk at most.
  EXPECT_LE(ctx.held(), held + 1024 * 1024 + 64);
  EXPECT_EQ(std::string(before, 100), std::string(100, 'b'));
  // The arena hands out memory again where the scope's began.
  EXPECT_EQ(arena_alloc(64), first_inside);
}

// Work released piece by piece holds what one piece needs, however many
// pieces there are, even when each piece crosses into a new chunk.
TEST(TempScopeTest, RepeatedScopesHoldOnePieceAtATime) {
  Context ctx;
  ContextScope installed(ctx);
  size_t peak = 0;
  for (int piece = 0; piece < 2000; ++piece) {
    TempScope scope;
    for (int i = 0; i < 20; ++i) arena_alloc(3000);
    if (ctx.held() > peak) peak = ctx.held();
  }
  EXPECT_LT(peak, size_t{2} * 1024 * 1024);
}

// A block from before the scope does not grow in place into the scope's
// memory, so releasing the scope leaves it whole.
TEST(TempScopeTest, BlocksFromBeforeTheScopeKeepTheirContents) {
  Context ctx;
  ContextScope installed(ctx);
  Vec<uint32_t> kept;
  for (uint32_t i = 0; i < 10; ++i) kept.push_back(i);
  {
    TempScope scope;
    Vec<uint32_t> temporary;
    for (uint32_t i = 0; i < 1000; ++i) temporary.push_back(i);
  }
  for (uint32_t i = 10; i < 5000; ++i) kept.push_back(i);
  ASSERT_EQ(kept.size(), 5000u);
  for (uint32_t i = 0; i < 5000; ++i) ASSERT_EQ(kept[i], i);
}

// In sanitizer builds released memory is poisoned again, in the chunk the
// scope began in and in the spare chunk alike.
TEST(TempScopeTest, SanitizerBuildsReportAUseOfReleasedMemory) {
  FX_REQUIRE_POISON();
  EXPECT_DEATH(
      {
        Arena arena;
        ArenaScope installed(arena);
        arena_alloc(16);
        char* stale = nullptr;
        {
          TempScope scope;
          stale = static_cast<char*>(arena_alloc(16));
        }
        volatile char read = stale[0];
        (void)read;
      },
      testing::kPoisonedRead);
  EXPECT_DEATH(
      {
        Arena arena;
        ArenaScope installed(arena);
        arena_alloc(16);
        char* stale = nullptr;
        {
          TempScope scope;
          for (int i = 0; i < 20; ++i) stale = static_cast<char*>(arena_alloc(30000));
        }
        volatile char read = stale[0];
        (void)read;
      },
      testing::kPoisonedRead);
}

TEST(TempScopeTest, KeptTokensCarryTheirTextsOut) {
  Context ctx;
  ContextScope installed(ctx);
  TokenStream into;
  into.ident("first");
  String made_text("made_");
  {
    TempScope scope;
    TokenStream made;
    String name("local");
    name += "_name";
    made.ident(name);
    made.punct(':', Spacing::Joint);
    made.punct(':', Spacing::Alone);
    TokenStream inner;
    inner.literal("\"text\"");
    made.group(Delimiter::Parenthesis, inner);
    append_kept(into, move(made), scope);
    // Overwrites whatever the scope's memory held.
    for (int i = 0; i < 10; ++i) std::memset(arena_alloc(4096), 'x', 4096);
  }
  EXPECT_EQ(std::string(into.text()), "first local_name :: ( \"text\" )");
  EXPECT_EQ(into.entry_count(), 6u);
}

// A large stream kept into an empty one is taken over, not copied, and
// survives the release of everything else the scope made.
TEST(TempScopeTest, ALargeKeptStreamIsTakenOver) {
  Context ctx;
  ContextScope installed(ctx);
  arena_alloc(100 * 1024);
  size_t inside = 0;
  TokenStream into;
  const Token* block = nullptr;
  {
    TempScope scope;
    for (int i = 0; i < 3; ++i) arena_alloc(200 * 1024);
    TokenStream made;
    for (int i = 0; i < 5000; ++i) made.ident("t" + to_string(static_cast<uint64_t>(i)));
    block = made.begin();
    inside = ctx.held();
    append_kept(into, move(made), scope);
  }
  EXPECT_EQ(into.begin(), block);
  ASSERT_EQ(into.entry_count(), 5000u);
  EXPECT_EQ(std::string(into.begin()[4999].text), "t4999");
  // The three large temporaries are gone; the stream's block stays.
  EXPECT_GE(inside - ctx.held(), 3 * 200 * 1024u);
  // It is the call's now: a later scope does not take it back.
  { TempScope later; }
  EXPECT_EQ(std::string(into.begin()[0].text), "t0");
}

TEST(TempScopeTest, KeepingIntoATemporaryOrTemporaryTextIsAnInternalError) {
  Context ctx;
  ContextScope installed(ctx);
  {
    TempScope scope;
    TokenStream into;
    into.ident("x");
    TokenStream made;
    made.ident("y");
    EXPECT_THROW(append_kept(into, move(made), scope), InternalError);
  }
  FX_REQUIRE_CHECKED();
  TokenStream into;
  TempScope scope;
  String text("temporary");
  TokenStream made;
  made.ident("x");
  made.mutable_entries()[0].text = text;
  EXPECT_THROW(append_kept(into, move(made), scope), InternalError);
}

}  // namespace
}  // namespace fx
