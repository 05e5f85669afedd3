// Pieces the parser's source files share: the entry points of the nested
// grammar behind parse.h's functions (defined with their part of the
// grammar), and the helpers of parse_internal.cpp: node ranges,
// comma-separated lists, keywords. Not for use outside syntax/.
//
// Nesting: types, paths, generic arguments and bounds nest in each other
// without bound. They are parsed by one loop over an explicit stack of
// states (parse_state.h), not by recursive calls, so nesting costs arena
// memory, not stack. Every production carries its nesting depth: a type,
// bound or generic argument nested inside another, or inside a group, is
// one level deeper. One deeper than kMaxDepth fails with kTooDeepMessage at
// its first token.
#pragma once

#include "base/vec.h"
#include "syntax/cursor.h"
#include "syntax/diagnostic.h"
#include "syntax/parse.h"
#include "syntax/tree.h"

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

// Comma-separated lists, a trailing comma allowed: every list of the
// parser reads its items with these two, as
//   while (!list_ends(c, end)) { item; separator }
// and a list closed by `>` then consumes the `>`.
enum class ListEnd : uint8_t {
  Group,  // runs to the end of the cursor (the inside of a group)
  Angle,  // runs to a closing `>`
};
bool list_ends(const Cursor& c, ListEnd end);
// After an item: the comma before the next one, unless the list ends here.
// "expected `,`" (or "expected `,` or `>`") otherwise.
Status list_separator(Cursor& c, ListEnd end);

// An identifier that may be a path segment (raw identifiers always may).
bool is_segment_ident(const Token* t);
// `::<`: generic arguments in expression position.
bool peek_turbofish(const Cursor& c);
// `::` or a segment identifier: the start of an unqualified path.
bool peek_path_start(const Cursor& c);

// A lifetime `'a` (also `'static`, `'_`): consumes both tokens and returns
// the identifier.
Result<const Token*> lifetime(Cursor& c);

// The nested grammar's entry points. Each runs its production, and all it
// contains, on a stack of its own (run_nested in parse_state.h); `depth`
// is the production's own level.
//
// A type.
Result<tree::Type> type(Cursor& c, bool allow_plus, int depth);

// A path. Type style reads `<...>` arguments straight after a segment and
// `Fn(A) -> B` arguments; expression style only reads `::<...>`.
enum class PathStyle : uint8_t { Type, Expr };
Result<tree::Path> path(Cursor& c, PathStyle style, int depth);
// `<Q as Trait>::rest` or `<Q>::rest`, the cursor at `<`: fills the type's
// qself, qself_position and path.
Status qualified_path(Cursor& c, PathStyle style, int depth, tree::Type& out);

// `<...>` with the cursor at `<`; `depth` is the level of the arguments.
Result<Vec<tree::GenericArgument>> angle_args(Cursor& c, int depth);

// Could a bound start here (a lifetime, a trait path, `?`, `for`, `(`...)?
bool peek_bound_start(const Cursor& c);
// A `+`-separated list of bounds (possibly empty; a trailing `+` is
// allowed, as Rust allows it). With `allow_plus` false the list stops
// after its first bound.
Status bounds(Cursor& c, int depth, bool allow_plus = true);

// `for<'a, 'b>`, the cursor at `for`.
Status bound_lifetimes(Cursor& c);

// `'a + 'b + ...`, the outlived lifetimes of a lifetime parameter or
// predicate.
Status lifetime_bounds(Cursor& c);

}  // namespace fx::parse_internal
