// Rust source text to token trees, with byte-range spans.
//
// The bridge never needs it: tests, fuzzing, benchmarks, templates and the
// expansion tool do. It produces the shapes rustc delivers to a derive:
// `/// x` and `/** x */` become `#` + `[doc = " x"]` (inner `//!` ones
// `#` `!` `[...]`), a lifetime is `'` (joint) + identifier, `-1` is `-` then
// `1`, raw identifiers keep their "r#" in the text.
//
// Invisible groups (what macro_rules! substitution produces) are written
// with the marker characters « and » (U+00AB, U+00BB): «Vec<u8>» is an
// undelimited group holding `Vec < u8 >`.
#pragma once

#include <string>
#include <string_view>

#include "tokens/token.h"

namespace fx {

struct LexError {
  std::string message;
  uint32_t offset = 0;  // byte offset of the problem
};

// Lexes `source`. With `record_spans`, every token gets a fresh Range span
// in the current Context (and the context's source is set to `source`,
// which must then outlive it); without, every token carries `span`.
// Token text points into `source` where it can and into the context arena
// otherwise (doc-comment literals). Returns false and fills `error` on bad
// input (unterminated literal or comment, unbalanced delimiter, stray
// character).
bool lex(std::string_view source, TokenStream& out, LexError& error, bool record_spans = true,
         Span span = Span::call_site());

// Convenience for tests and tools: lexes or throws std::runtime_error.
TokenStream lex_or_throw(std::string_view source, bool record_spans = true);

}  // namespace fx
