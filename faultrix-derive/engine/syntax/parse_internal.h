// Pieces the parser's source files share: the depth-carrying entry points
// behind parse.h's functions (defined with their part of the grammar), and
// the helpers of parse_internal.cpp: node ranges, comma-separated lists,
// keywords. Not for use outside syntax/.
//
// Recursion: every cycle of the grammar (a type inside a type, a bound
// inside a bound) passes through `type` or `bound`, and both take the
// nesting depth and fail with kTooDeepMessage at kMaxDepth, so no input can
// recurse deeper than that.
#pragma once

#include "syntax/cursor.h"
#include "syntax/diagnostic.h"
#include "syntax/tree.h"
#include "tokens/vec.h"

namespace fx::parse_internal {

// Where a node parsed at `c` begins: its next token looking through
// invisible groups, or the cursor's position at the end.
const Token* node_start(const Cursor& c);
// The node from `begin` to the cursor's position, as whole trees.
TokenRange node_range(const Token* begin, const Cursor& c);

Diagnostic too_deep(const Cursor& c);

// Consumes `n` tokens already seen by a peek (a `::` is two).
inline void skip_tokens(Cursor& c, size_t n) {
  for (size_t i = 0; i < n; ++i) c.next_token();
}

// Items separated by commas up to the end of the cursor (the inside of a
// group), a trailing comma allowed: `item(c)` parses one item and returns
// a Status. The first error ends the list. The loop itself is out of line;
// each caller instantiates only the small thunk below.
Status parse_terminated_with(Cursor& c, Status (*item)(Cursor&, void*), void* context);
template <class ParseItem>
Status parse_terminated(Cursor& c, ParseItem& item) {
  return parse_terminated_with(
      c, [](Cursor& at, void* f) -> Status { return (*static_cast<ParseItem*>(f))(at); }, &item);
}

// An identifier that may be a path segment (raw identifiers always may).
bool is_segment_ident(const Token* t);
// `::<`: generic arguments in expression position.
bool peek_turbofish(const Cursor& c);
// `::` or a segment identifier: the start of an unqualified path.
bool peek_path_start(const Cursor& c);

// A lifetime `'a` (also `'static`, `'_`): consumes both tokens and returns
// the identifier.
Result<const Token*> lifetime(Cursor& c);

// A type, at nesting depth `depth`.
Result<tree::Type> type(Cursor& c, bool allow_plus, int depth);

// A path. Type style reads `<...>` arguments straight after a segment and
// `Fn(A) -> B` arguments; expression style only reads `::<...>`.
enum class PathStyle : uint8_t { Type, Expr };
Result<tree::Path> path(Cursor& c, PathStyle style, int depth);
// `<Q as Trait>::rest` or `<Q>::rest`, the cursor at `<`: fills the type's
// qself, qself_position and path.
Status qualified_path(Cursor& c, PathStyle style, int depth, tree::Type& out);

// `<...>` with the cursor at `<`.
Result<Vec<tree::GenericArgument>> angle_args(Cursor& c, int depth);

// Could a bound start here (a lifetime, a trait path, `?`, `for`, `(`...)?
bool peek_bound_start(const Cursor& c);
// One bound, and a `+`-separated list of them (possibly empty; a trailing
// `+` is allowed, as Rust allows it). With `allow_plus` false the list
// stops after its first bound.
Status bound(Cursor& c, int depth);
Status bounds(Cursor& c, int depth, bool allow_plus = true);
// `for<'a, 'b>`, the cursor at `for`.
Status bound_lifetimes(Cursor& c);

// `'a + 'b + ...`, the outlived lifetimes of a lifetime parameter or
// predicate.
Status lifetime_bounds(Cursor& c);

}  // namespace fx::parse_internal
