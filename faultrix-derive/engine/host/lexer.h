// Rust source text to token trees, with byte-range spans.
//
// It stands in for rustc's lexer: the derive never needs it (templates
// read their own text, tokens/quote.cpp), tests, fuzzing, benchmarks and the
// expansion tool do. It produces the shapes rustc delivers to a derive:
// `/// x` and `/** x */` become `#` + `[doc = " x"]` (inner `//!` ones
// `#` `!` `[...]`), every token of it spanned over the whole comment; a
// lifetime is `'` (joint) + identifier, `-1` is `-` then `1`, raw
// identifiers keep their "r#" in the text. A punct is joint when another
// punct follows it at once (a `'` starts a lifetime or character literal and
// a comment is whitespace, so neither counts). Numbers lex as rustc lexes
// them: `1.` and `0.1` are floats, `1..2` is `1` `..` `2`, and in `x.0.1` the
// `0.1` is one float literal. Literal suffixes stay in the literal's text;
// an identifier directly followed by a quote or `#` is a reserved prefix
// (an error), as in the 2021 edition.
//
// Invisible groups (what macro_rules! substitution produces) are written
// with the marker characters « and » (U+00AB, U+00BB): «Vec<u8>» is an
// undelimited group holding `Vec < u8 >`.
#pragma once

#include "base/str.h"
#include "base/vec.h"
#include "tokens/token.h"

namespace fx {

struct LexError {
  String message;
  uint32_t offset = 0;  // byte offset of the problem
};

// Lexes `source` into `out`, replacing its contents; the tokens live in the
// installed Context's arena (InternalError when none is installed). With
// `record_spans`, every token (and every group, with its open and close
// spans) gets a fresh Range span in that context, and the context's source
// is set to `source`, which must then outlive it. Without `record_spans`,
// every token carries `span`. Token text points into `source` where it can
// and into the context arena otherwise (doc-comment literals). Returns false, leaves `out` empty and fills
// `error` on bad input (invalid UTF-8, unterminated literal or comment, bad escape, unbalanced delimiter,
// stray character); never crashes or hangs.
bool lex(Str source, TokenStream& out, LexError& error, bool record_spans = true,
         Span span = Span::call_site());

// Convenience for tests and tools: lexes or throws InternalError.
TokenStream lex_or_throw(Str source, bool record_spans = true);

}  // namespace fx
