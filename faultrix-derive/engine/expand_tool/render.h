// Text the expansion tool prints: diagnostics in rustc's layout, and
// generated tokens as readable Rust.
#pragma once

#include <cstdint>
#include <string>

#include "base/str.h"
#include "tokens/token.h"

namespace fx::expand_tool {

// Line and column (both from 1, the column counted in characters) of byte
// `offset` of `source`.
struct LineCol {
  uint32_t line = 1;
  uint32_t col = 1;
};
LineCol line_col(Str source, uint32_t offset);

// One diagnostic as rustc prints it:
//
//   error: message
//    --> file:line:col
//     |
//   3 |     some source line
//     |     ^^^^
//
// over the bytes [begin, end) of `source` (an empty range gets one caret).
// A range over several lines is drawn as rustc draws one, with the lines
// between its first and last marked on the left (elided past a few). Ends
// with an empty line.
std::string render_diagnostic(Str source, Str file, Str message, uint32_t begin, uint32_t end);

// Generated tokens as Rust text: one item after another with a blank line
// between, a brace group's contents indented on their own lines, and
// statements, fields and match arms one per line. Spacing follows the
// tokens (joint punctuation glues) with the usual Rust conventions around
// paths, calls, commas and semicolons. rustfmt, when available, has the
// last word on layout; this is what is printed without it.
std::string pretty_tokens(const TokenStream& tokens);

}  // namespace fx::expand_tool
