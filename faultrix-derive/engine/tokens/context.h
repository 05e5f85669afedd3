// The per-call context: text arena and span table of one derive call.
//
// Exactly one Context is installed (by `ContextScope`) on the thread for the
// duration of a call; it is dropped when the call returns, so nothing survives
// between calls. Code that makes new text or new spans reaches it through
// `Context::current()`.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tokens/span.h"

namespace fx {

class Context {
 public:
  // How one span id is defined.
  struct SpanEntry {
    enum class Kind : uint8_t {
      CallSite,  // id 0
      Host,      // a span handed in by rustc; no location known here
      Range,     // a byte range [a, b) of the lexed source text
      Resolved,  // resolved_at(location = a, context = b)
      Joined,    // join(a, b)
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

  // The installed context; throws std::logic_error when none is.
  static Context& current();
  // The installed context, or nullptr when none is.
  static Context* current_or_null();

  // Copies text into the arena; the view lives as long as the context.
  std::string_view intern(std::string_view text);

  // New span ids. The spans a recipe names must already exist in this
  // context (std::logic_error otherwise).
  Span range_span(uint32_t begin, uint32_t end);
  Span resolved_at(Span location, Span context);
  bool can_join() const { return can_join_; }
  // Only when can_join(); throws std::logic_error otherwise.
  Span joined(Span first, Span last);

  uint32_t host_span_count() const { return host_spans_; }
  // Throws std::logic_error for an id this context never made.
  const SpanEntry& entry(Span s) const;
  uint32_t span_count() const { return static_cast<uint32_t>(spans_.size()); }

  // Byte range of a span of lexed text, following Resolved to its location
  // and Joined to the union. Returns false for call-site and host spans.
  bool byte_range(Span s, uint32_t& begin, uint32_t& end) const;

  // The source text that lexed spans index into (set by the lexer).
  void set_source(std::string_view source) { source_ = source; }
  std::string_view source() const { return source_; }
  // The source text from the start of `first` to the end of `last`; empty
  // when either has no byte range or `last` ends before `first` begins. Tests use it to check what a diagnostic
  // covers.
  std::string_view source_text(Span first, Span last) const;

  // Host capability: whether the compiler accepts the unstable generic member
  // access feature, so that generated `provide` methods compile.
  bool can_provide() const { return can_provide_; }
  void set_can_provide(bool v) { can_provide_ = v; }

 private:
  std::vector<SpanEntry> spans_;
  // Arena chunks, owned (freed by the destructor).
  std::vector<char*> chunks_;
  size_t chunk_used_ = 0;
  size_t chunk_size_ = 0;
  uint32_t host_spans_;
  bool can_join_;
  bool can_provide_ = true;
  std::string_view source_;
};

// Installs a context on this thread for the scope's lifetime.
class ContextScope {
 public:
  explicit ContextScope(Context& ctx);
  ~ContextScope();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  Context* previous_;
};

}  // namespace fx
