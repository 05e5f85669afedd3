// Pieces the parser's source files share: the entry points of the nested
// grammar behind parse.h's functions (defined with their part of the
// grammar), the stack machine that runs it, and the helpers of
// parse_internal.cpp: node ranges, comma-separated lists, keywords. Not for
// use outside syntax/.
//
// Nesting: types, paths, generic arguments and bounds nest in each other
// without bound. They are parsed by one loop over an explicit stack of
// productions (`Nest`), not by recursive calls, so nesting costs arena
// memory, not stack. Every production carries its nesting depth: a type,
// bound or generic argument nested inside another, or inside a group, is
// one level deeper. One deeper than kMaxDepth fails with kTooDeepMessage at
// its first token.
#pragma once

#include "base/vec.h"
#include "syntax/cursor.h"
#include "syntax/diagnostic.h"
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

// The nested grammar's entry points. Each runs its production, and all it
// contains, on a Nest of its own; `depth` is the production's own level.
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

// The productions of the nested grammar. Each is a resumable step: it runs
// until it needs a nested production, which it enters as its last action
// (setting the step at which it resumes), or until it is done.
enum class Op : uint8_t {
  Type,
  GroupType,
  ParenOrTuple,
  SliceOrArray,
  Reference,
  Pointer,
  Bounded,
  BareFn,
  HigherRanked,
  PathType,
  QualifiedPath,
  Path,
  Segment,
  ParenArgs,
  AngleArgs,
  GenericArgument,
  Bounds,
  Bound,
};

// One production in progress. Everything it points to lives in the arena,
// so the pointers stay valid while the stack grows.
struct Frame {
  Op op = Op::Type;
  // Where the production resumes.
  uint8_t step = 0;
  bool allow_plus = true;
  PathStyle style = PathStyle::Type;
  // Op-specific: the kind of a Bounded type, the form of a generic argument.
  uint8_t variant = 0;
  int depth = 0;
  // The tokens it reads.
  Cursor* c = nullptr;
  // Its result: a tree::Type, tree::Path, tree::PathSegment,
  // Vec<tree::GenericArgument> or tree::GenericArgument as the op says;
  // nothing for ParenArgs, Bounds and Bound.
  void* out = nullptr;
  // Locals kept while a nested production runs: where its node began, the
  // contents of the group it reads, and the nested production's result.
  const Token* begin = nullptr;
  Cursor* inner = nullptr;
  void* child = nullptr;
};

class Nest {
 public:
  // Runs `root` and everything it enters; the first error ends the run.
  Status run(const Frame& root);
  // The production being run. Invalidated by `enter`.
  Frame& top() { return stack_.back(); }
  // Starts a nested production at `c` writing to `out`, or refuses a type,
  // bound or generic argument deeper than kMaxDepth at its first token.
  Status enter(Op op, Cursor* c, void* out, int depth, bool allow_plus = true,
               PathStyle style = PathStyle::Type);
  // The production on top is done.
  void leave() { stack_.pop_back(); }

 private:
  Vec<Frame> stack_;
};

// A cursor and result slots that outlive the frame asking for them.
Cursor* arena_cursor(const Cursor& c);

// The steps, by op (parse_type.cpp: types and bounds; parse_path.cpp:
// paths and generic arguments).
Status step_type(Nest& n);
Status step_group_type(Nest& n);
Status step_paren_or_tuple(Nest& n);
Status step_slice_or_array(Nest& n);
Status step_reference(Nest& n);
Status step_pointer(Nest& n);
Status step_bounded(Nest& n);
Status step_bare_fn(Nest& n);
Status step_higher_ranked(Nest& n);
Status step_path_type(Nest& n);
Status step_bounds(Nest& n);
Status step_bound(Nest& n);
Status step_qualified_path(Nest& n);
Status step_path(Nest& n);
Status step_segment(Nest& n);
Status step_paren_args(Nest& n);
Status step_angle_args(Nest& n);
Status step_generic_argument(Nest& n);

// `for<'a, 'b>`, the cursor at `for`.
Status bound_lifetimes(Cursor& c);

// `'a + 'b + ...`, the outlived lifetimes of a lifetime parameter or
// predicate.
Status lifetime_bounds(Cursor& c);

}  // namespace fx::parse_internal
