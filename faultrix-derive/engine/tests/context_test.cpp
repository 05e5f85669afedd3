// The span table past 2^31 entries, simulated: the table is made to look
// full at a huge count (its real buffer stays small, and only the entries
// written after that count are read back), so the growth arithmetic and
// its failure paths run as they would after 2^31 spans.
#include "tokens/context.h"

#include <gtest/gtest.h>

#include <new>

#include "base/vec.h"
#include "tests/support/checks.h"

#if FX_ASAN
// Doubling past 2^31 entries asks for 48 GiB, which the sanitizer's
// allocator must refuse the way malloc does rather than abort.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace fx {

struct SpanTableProbe {
  static void pretend_full(Context& ctx, uint32_t count) { ctx.span_count_ = ctx.span_capacity_ = count; }
};

namespace {

using testing::internal_error_of;

// Growing a full table of 2^31 entries used to double its 32-bit capacity
// to 0: realloc freed the table, the engine threw, and the destructor freed
// it again. Now the request is for the 32-bit limit: either it is granted
// and the new span is the next id, or the allocator refuses and the table
// is still the context's to free, once.
TEST(SpanTableTest, GrowingPast2To31EntriesNeitherWrapsNorFreesTheTable) {
  Context ctx;
  ContextScope scope(ctx);
  SpanTableProbe::pretend_full(ctx, 1u << 31);
  try {
    Span s = ctx.range_span(3, 5);
    EXPECT_EQ(s.id, 1u << 31);
    EXPECT_EQ(ctx.entry(s).kind, Context::SpanEntry::Kind::Range);
    EXPECT_EQ(ctx.span_count(), (1u << 31) + 1);
  } catch (const std::bad_alloc&) {
    EXPECT_EQ(ctx.span_count(), 1u << 31);
  }
  // The table is intact: its first entries read back as they were made.
  EXPECT_EQ(ctx.entry(Span::call_site()).kind, Context::SpanEntry::Kind::CallSite);
  EXPECT_EQ(ctx.entry(Span::call_site()).a, 0u);
  // Back to what the real buffer holds, so that the table is consistent
  // for the rest of the context's life.
  SpanTableProbe::pretend_full(ctx, 1);
  EXPECT_EQ(ctx.range_span(0, 1).id, 1u);
}

// Span ids are 32-bit: the last id is refused as an internal error before
// anything is allocated, and so is a host span count that cannot fit.
TEST(SpanTableTest, IdsStopAtThe32BitLimit) {
  Context ctx;
  ContextScope scope(ctx);
  SpanTableProbe::pretend_full(ctx, static_cast<uint32_t>(kMaxCount));
  EXPECT_EQ(internal_error_of([&] { ctx.range_span(0, 1); }), "sequence too long for a 32-bit size");
  EXPECT_EQ(internal_error_of([&] { ctx.mixed_site(); }), "sequence too long for a 32-bit size");
  SpanTableProbe::pretend_full(ctx, 1);

  Context hosts;
  EXPECT_EQ(internal_error_of([&] { hosts.set_host_spans(0xFFFFFFFFu); }),
            "sequence too long for a 32-bit size");
  hosts.set_host_spans(3);
  EXPECT_EQ(hosts.span_count(), 4u);
  EXPECT_EQ(hosts.entry(Span{3}).kind, Context::SpanEntry::Kind::Host);
}

}  // namespace
}  // namespace fx
