// Spans: small handles to source locations.
//
// A span is a 32-bit id. Id 0 is the call site of the derive. Every other id
// is interpreted by the per-call `Context` (context.h): under the bridge the
// first ids name spans that rustc handed us, later ids are recipes the engine
// made (`resolved_at`, `join`, `mixed_site`) which the Rust side evaluates;
// under the lexer (tests, tools, fuzzing) ids carry byte ranges of the lexed
// source text.
#pragma once

#include <cstdint>

namespace fx {

struct Span {
  uint32_t id = 0;

  static constexpr Span call_site() { return Span{0}; }
  constexpr bool is_call_site() const { return id == 0; }

  friend constexpr bool operator==(Span a, Span b) { return a.id == b.id; }
  friend constexpr bool operator!=(Span a, Span b) { return a.id != b.id; }
};

// Each token carries three spans.
static_assert(sizeof(Span) == 4, "Span grew");

// The location of `location` with the name-resolution context of `context`
// (proc_macro's `Span::resolved_at`). Records a recipe in the current
// Context and returns its id.
Span resolved_at(Span location, Span context);

// The host's mixed-site span (proc_macro's `Span::mixed_site`): at the call
// site, but a local variable it names is seen only by tokens of the same
// span, so a generated local never meets a user's local of the same name.
Span mixed_site();

// Joins two spans into one covering both, when the host can join spans.
// Returns false (and leaves `out` alone) when it cannot: stable rustc has no
// span joining, and callers then take their documented fallback.
bool try_join(Span first, Span last, Span& out);

}  // namespace fx
