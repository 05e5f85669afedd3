// The per-call context: its arena and the span table.
//
// The span table only ever grows, and every recipe refers to ids
// that existed before it, which keeps the walks in `byte_range` finite.
#include "tokens/context.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/arena.h"
#include "base/check.h"
#include "base/fail.h"
#include "base/vec.h"

namespace fx::context_detail {

thread_local Context* g_current = nullptr;

}  // namespace fx::context_detail

namespace fx {

using context_detail::g_current;

Context::Context(uint32_t host_spans, bool can_join) : host_spans_(0), can_join_(can_join) {
  add_span(SpanEntry{SpanEntry::Kind::CallSite, 0, 0});
  set_host_spans(host_spans);
}

Context::~Context() { std::free(spans_); }

Context& Context::current() {
  if (!g_current) internal_error("no fx::Context is installed on this thread");
  return *g_current;
}

Context* Context::current_or_null() { return g_current; }

Str Context::intern(Str text) {
  if (text.empty()) return Str();
  char* dest = static_cast<char*>(texts_.alloc(text.size()));
  std::memcpy(dest, text.data(), text.size());
  return Str(dest, text.size());
}

void Context::set_host_spans(uint32_t host_spans) {
  if (span_count_ != 1 + static_cast<size_t>(host_spans_))
    internal_error("set_host_spans: spans were already made");
  // Id 0 is the call site, so at most kMaxCount - 1 host spans fit; the
  // loop below then ends.
  if (host_spans >= kMaxCount) sequence_too_long();
  span_count_ = 1;
  host_spans_ = host_spans;
  for (uint32_t i = 1; i <= host_spans; ++i) add_span(SpanEntry{SpanEntry::Kind::Host, i, 0});
}

Span Context::add_span(SpanEntry entry) {
  if (span_count_ == span_capacity_) {
    // In 64 bits, and checked: a 32-bit doubling would wrap to 0 past 2^31
    // entries, and realloc to 0 bytes frees the table.
    size_t capacity = grown_capacity(span_capacity_, static_cast<size_t>(span_count_) + 1, 64);
    void* grown = std::realloc(spans_, capacity * sizeof(SpanEntry));
    // The table is still ours when realloc fails; the destructor frees it.
    if (grown == nullptr) throw std::bad_alloc();
    spans_ = static_cast<SpanEntry*>(grown);
    span_capacity_ = static_cast<uint32_t>(capacity);
  }
  spans_[span_count_] = entry;
  return Span{span_count_++};
}

Span Context::range_span(uint32_t begin, uint32_t end) {
  if (end < begin) internal_error("range_span: end before begin");
  return add_span(SpanEntry{SpanEntry::Kind::Range, begin, end});
}

Span Context::resolved_at(Span location, Span context) {
  // Validates both ids before recording a recipe that points at them.
  entry(location);
  entry(context);
  return add_span(SpanEntry{SpanEntry::Kind::Resolved, location.id, context.id});
}

Span Context::mixed_site() {
  if (mixed_site_ == 0) mixed_site_ = add_span(SpanEntry{SpanEntry::Kind::MixedSite, 0, 0}).id;
  return Span{mixed_site_};
}

Span Context::joined(Span first, Span last) {
  if (!can_join_) internal_error("Context::joined: the host cannot join spans");
  entry(first);
  entry(last);
  return add_span(SpanEntry{SpanEntry::Kind::Joined, first.id, last.id});
}

const Context::SpanEntry& Context::entry(Span s) const {
  if (s.id >= span_count_) internal_error_number("span id ", s.id, " is not in this context");
  return spans_[s.id];
}

bool Context::byte_range(Span s, uint32_t& begin, uint32_t& end) const {
  // A Joined entry needs both sides. Every recipe points at earlier ids, so
  // walking the lowest pending id first visits each entry at most once;
  // the pending ids are kept in a bit set indexed by id, so a long chain of
  // recipes costs neither stack nor unbounded work.
  bool found = false;
  uint32_t lo = 0, hi = 0;
  entry(s);
  uint32_t top = s.id;
  size_t words = top / 64 + 1;
  uint64_t local[4] = {0, 0, 0, 0};
  uint64_t* pending = words <= 4 ? local : static_cast<uint64_t*>(std::calloc(words, sizeof(uint64_t)));
  if (pending == nullptr) throw std::bad_alloc();
  pending[top / 64] |= uint64_t{1} << (top % 64);
  bool host = false;
  for (uint32_t id = top + 1; id-- > 0 && !host;) {
    if ((pending[id / 64] & (uint64_t{1} << (id % 64))) == 0) continue;
    const SpanEntry& e = spans_[id];
    switch (e.kind) {
      case SpanEntry::Kind::CallSite:
      case SpanEntry::Kind::MixedSite:
      case SpanEntry::Kind::Host: host = true; break;
      case SpanEntry::Kind::Range:
        if (!found || e.a < lo) lo = e.a;
        if (!found || e.b > hi) hi = e.b;
        found = true;
        break;
      case SpanEntry::Kind::Resolved: pending[e.a / 64] |= uint64_t{1} << (e.a % 64); break;
      case SpanEntry::Kind::Joined:
        pending[e.a / 64] |= uint64_t{1} << (e.a % 64);
        pending[e.b / 64] |= uint64_t{1} << (e.b % 64);
        break;
    }
  }
  if (pending != local) std::free(pending);
  if (host || !found) return false;
  begin = lo;
  end = hi;
  return true;
}

Str Context::source_text(Span first, Span last) const {
  uint32_t b1, e1, b2, e2;
  if (!byte_range(first, b1, e1) || !byte_range(last, b2, e2)) return Str();
  if (e2 < b1 || e2 > source_.size()) return Str();
  return source_.substr(b1, e2 - b1);
}

ContextScope::ContextScope(Context& ctx) : arena_(ctx.arena_), previous_(g_current) { g_current = &ctx; }

ContextScope::~ContextScope() { g_current = previous_; }

Span resolved_at(Span location, Span context) { return Context::current().resolved_at(location, context); }

Span mixed_site() { return Context::current().mixed_site(); }

bool try_join(Span first, Span last, Span& out) {
  Context& ctx = Context::current();
  if (!ctx.can_join()) return false;
  out = ctx.joined(first, last);
  return true;
}

}  // namespace fx
