// The per-call context: a chunked text arena and the span table.
//
// The arena hands out views that stay valid for the context's lifetime, so
// chunks are never reallocated: a request that does not fit the current chunk
// starts a new one. The span table only ever grows, and every recipe refers to
// ids that existed before it, which keeps the walks in `byte_range` finite.
#include "tokens/context.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "tokens/span.h"

namespace fx::context_detail {

thread_local Context* g_current = nullptr;

constexpr size_t kMinChunk = 4096;

}  // namespace fx::context_detail

namespace fx {

using context_detail::g_current;

Context::Context(uint32_t host_spans, bool can_join) : host_spans_(host_spans), can_join_(can_join) {
  spans_.reserve(static_cast<size_t>(host_spans) + 64);
  spans_.push_back(SpanEntry{SpanEntry::Kind::CallSite, 0, 0});
  for (uint32_t i = 1; i <= host_spans; ++i) spans_.push_back(SpanEntry{SpanEntry::Kind::Host, i, 0});
}

Context::~Context() {
  for (char* chunk : chunks_) delete[] chunk;
}

Context& Context::current() {
  if (!g_current) throw std::logic_error("no fx::Context is installed on this thread");
  return *g_current;
}

Context* Context::current_or_null() { return g_current; }

std::string_view Context::intern(std::string_view text) {
  if (text.empty()) return std::string_view();
  if (chunks_.empty() || chunk_size_ - chunk_used_ < text.size()) {
    size_t size = text.size() > context_detail::kMinChunk ? text.size() : context_detail::kMinChunk;
    // The slot first, so that a failed allocation leaks nothing.
    chunks_.push_back(nullptr);
    chunks_.back() = new char[size];
    chunk_size_ = size;
    chunk_used_ = 0;
  }
  char* dest = chunks_.back() + chunk_used_;
  std::memcpy(dest, text.data(), text.size());
  chunk_used_ += text.size();
  return std::string_view(dest, text.size());
}

Span Context::range_span(uint32_t begin, uint32_t end) {
  if (end < begin) throw std::logic_error("range_span: end before begin");
  spans_.push_back(SpanEntry{SpanEntry::Kind::Range, begin, end});
  return Span{static_cast<uint32_t>(spans_.size() - 1)};
}

Span Context::resolved_at(Span location, Span context) {
  // Validates both ids before recording a recipe that points at them.
  entry(location);
  entry(context);
  spans_.push_back(SpanEntry{SpanEntry::Kind::Resolved, location.id, context.id});
  return Span{static_cast<uint32_t>(spans_.size() - 1)};
}

Span Context::joined(Span first, Span last) {
  if (!can_join_) throw std::logic_error("Context::joined: the host cannot join spans");
  entry(first);
  entry(last);
  spans_.push_back(SpanEntry{SpanEntry::Kind::Joined, first.id, last.id});
  return Span{static_cast<uint32_t>(spans_.size() - 1)};
}

const Context::SpanEntry& Context::entry(Span s) const {
  if (s.id >= spans_.size()) {
    throw std::logic_error("span id " + std::to_string(s.id) + " is not in this context");
  }
  return spans_[s.id];
}

bool Context::byte_range(Span s, uint32_t& begin, uint32_t& end) const {
  // A Joined entry needs both sides; walk them with an explicit stack so a
  // long chain of recipes cannot exhaust the call stack.
  std::vector<uint32_t> pending{s.id};
  bool found = false;
  uint32_t lo = 0, hi = 0;
  while (!pending.empty()) {
    uint32_t id = pending.back();
    pending.pop_back();
    const SpanEntry& e = entry(Span{id});
    switch (e.kind) {
      case SpanEntry::Kind::CallSite:
      case SpanEntry::Kind::Host:
        return false;
      case SpanEntry::Kind::Range:
        if (!found || e.a < lo) lo = e.a;
        if (!found || e.b > hi) hi = e.b;
        found = true;
        break;
      case SpanEntry::Kind::Resolved:
        pending.push_back(e.a);
        break;
      case SpanEntry::Kind::Joined:
        pending.push_back(e.a);
        pending.push_back(e.b);
        break;
    }
  }
  if (!found) return false;
  begin = lo;
  end = hi;
  return true;
}

std::string_view Context::source_text(Span first, Span last) const {
  uint32_t b1, e1, b2, e2;
  if (!byte_range(first, b1, e1) || !byte_range(last, b2, e2)) return std::string_view();
  if (e2 < b1 || e2 > source_.size()) return std::string_view();
  return source_.substr(b1, e2 - b1);
}

ContextScope::ContextScope(Context& ctx) : previous_(g_current) { g_current = &ctx; }

ContextScope::~ContextScope() { g_current = previous_; }

Span resolved_at(Span location, Span context) { return Context::current().resolved_at(location, context); }

bool try_join(Span first, Span last, Span& out) {
  Context& ctx = Context::current();
  if (!ctx.can_join()) return false;
  out = ctx.joined(first, last);
  return true;
}

}  // namespace fx
