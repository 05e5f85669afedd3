// The per-call context: memory arena and span table of one derive call.
//
// Exactly one Context is installed (by `ContextScope`) on the thread for the
// duration of a call; it is dropped when the call returns, so nothing survives
// between calls. Everything the engine builds lives in its arena (arena.h);
// code that makes new text, new values or new spans reaches it through
// `Context::current()`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/arena.h"
#include "base/str.h"
#include "tokens/span.h"

namespace fx {

class Context {
 public:
  // How one span id is defined.
  struct SpanEntry {
    enum class Kind : uint8_t {
      CallSite,   // id 0
      Host,       // a span handed in by rustc; no location known here
      Range,      // a byte range [a, b) of the lexed source text
      Resolved,   // resolved_at(location = a, context = b)
      Joined,     // join(a, b)
      MixedSite,  // the host's mixed-site span: locals it names are hygienic
    };
    Kind kind = Kind::CallSite;
    uint32_t a = 0;
    uint32_t b = 0;
  };

  // `host_spans`: how many spans (ids 1..host_spans) the bridge handed in.
  // `can_join`: whether the host can join spans.
  explicit Context(uint32_t host_spans = 0, bool can_join = false);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // The installed context; throws InternalError when none is.
  static Context& current();
  // The installed context, or nullptr when none is.
  static Context* current_or_null();

  // Copies text into the context; the view lives as long as the context,
  // whatever temporary scope (arena.h) it was made in: token texts are
  // interned, so a token stream kept out of a scope needs no text copied.
  Str intern(Str text);
  // Bytes the call holds: its arena and its interned text.
  size_t held() const { return arena_.held() + texts_.held(); }

  // Declares the host spans after construction (the bridge learns their
  // number from the buffer it decodes inside the context). Only before any
  // other span is made; throws InternalError otherwise.
  void set_host_spans(uint32_t host_spans);
  void set_can_join(bool can_join) { can_join_ = can_join; }

  // New span ids. The spans a recipe names must already exist in this
  // context (InternalError otherwise).
  Span range_span(uint32_t begin, uint32_t end);
  Span resolved_at(Span location, Span context);
  // The mixed-site span, made once per context.
  Span mixed_site();
  bool can_join() const { return can_join_; }
  // Only when can_join(); throws InternalError otherwise.
  Span joined(Span first, Span last);

  uint32_t host_span_count() const { return host_spans_; }
  // Throws InternalError for an id this context never made.
  const SpanEntry& entry(Span s) const;
  uint32_t span_count() const { return span_count_; }

  // Byte range of a span of lexed text, following Resolved to its location
  // and Joined to the union. Returns false for call-site, mixed-site and
  // host spans.
  bool byte_range(Span s, uint32_t& begin, uint32_t& end) const;

  // The source text that lexed spans index into (set by the lexer).
  void set_source(Str source) { source_ = source; }
  Str source() const { return source_; }
  // The source text from the start of `first` to the end of `last`; empty
  // when either has no byte range or `last` ends before `first` begins.
  // Tests use it to check what a diagnostic covers.
  Str source_text(Span first, Span last) const;

  // Host capability: whether the compiler accepts the unstable generic member
  // access feature, so that generated `provide` methods compile.
  bool can_provide() const { return can_provide_; }
  void set_can_provide(bool v) { can_provide_ = v; }

 private:
  Span add_span(SpanEntry entry);
  // Tests that simulate a huge span table set its counts directly.
  friend struct SpanTableProbe;

  // The span table: malloc'd, grown by doubling (grown_capacity, vec.h);
  // at most kMaxCount entries, so every id fits in 32 bits.
  SpanEntry* spans_ = nullptr;
  uint32_t span_count_ = 0;
  uint32_t span_capacity_ = 0;
  uint32_t host_spans_;
  // Id of the mixed-site span; 0 until `mixed_site` first makes it.
  uint32_t mixed_site_ = 0;
  bool can_join_;
  bool can_provide_ = true;
  Str source_;
  // Everything the call builds; ContextScope installs it.
  Arena arena_;
  // Interned text. Never installed, so no scope takes it back.
  Arena texts_;
  friend class ContextScope;
};

// One entry per span id: the table grows with every span the derive makes.
static_assert(sizeof(Context::SpanEntry) == 12, "SpanEntry grew");

// Installs a context, and its arena, on this thread for the scope's
// lifetime.
class ContextScope {
 public:
  explicit ContextScope(Context& ctx);
  ~ContextScope();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ArenaScope arena_;
  Context* previous_;
};

}  // namespace fx
