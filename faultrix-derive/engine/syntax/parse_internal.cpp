// The parser's shared helpers: node ranges, the depth limit, the stack
// machine of the nested grammar, comma-separated lists, and the identifier
// and path-start tests every part of the grammar asks.

#include "syntax/parse_internal.h"

#include "syntax/parse.h"

namespace fx {

const char* const kTooDeepMessage =
    "nesting too deep for #[derive(Error)]: the limit is 4096 nested types or groups";
static_assert(kMaxDepth == 4096, "kTooDeepMessage names the limit");

bool is_too_deep(const Diagnostic& error) { return error.message() == Str(kTooDeepMessage); }

namespace parse_internal {

const Token* node_start(const Cursor& c) {
  const Token* t = c.peek_token();
  return t != nullptr ? t : c.pos();
}

TokenRange node_range(const Token* begin, const Cursor& c) { return whole_trees(begin, c.pos()); }

Diagnostic too_deep(const Cursor& c) { return Diagnostic::at(c.span(), kTooDeepMessage); }

Cursor* arena_cursor(const Cursor& c) { return make<Cursor>(c); }

Status Nest::enter(Op op, Cursor* c, void* out, int depth, bool allow_plus, PathStyle style) {
  // Types, bounds and generic arguments are the nodes a level holds; every
  // cycle of the grammar passes through one of them. The lists around them
  // (`<...>`, `(...)`) carry the level of their contents without being
  // refused themselves, so the error is at the first token too deep.
  bool node = op == Op::Type || op == Op::Bound || op == Op::GenericArgument;
  if (node && depth > kMaxDepth) return too_deep(*c);
  Frame f;
  f.op = op;
  f.allow_plus = allow_plus;
  f.style = style;
  f.depth = depth;
  f.c = c;
  f.out = out;
  stack_.push_back(f);
  return {};
}

Status Nest::run(const Frame& root) {
  FX_TRY(enter(root.op, root.c, root.out, root.depth, root.allow_plus, root.style));
  while (!stack_.empty()) {
    Status s;
    switch (top().op) {
      case Op::Type: s = step_type(*this); break;
      case Op::GroupType: s = step_group_type(*this); break;
      case Op::ParenOrTuple: s = step_paren_or_tuple(*this); break;
      case Op::SliceOrArray: s = step_slice_or_array(*this); break;
      case Op::Reference: s = step_reference(*this); break;
      case Op::Pointer: s = step_pointer(*this); break;
      case Op::Bounded: s = step_bounded(*this); break;
      case Op::BareFn: s = step_bare_fn(*this); break;
      case Op::HigherRanked: s = step_higher_ranked(*this); break;
      case Op::PathType: s = step_path_type(*this); break;
      case Op::QualifiedPath: s = step_qualified_path(*this); break;
      case Op::Path: s = step_path(*this); break;
      case Op::Segment: s = step_segment(*this); break;
      case Op::ParenArgs: s = step_paren_args(*this); break;
      case Op::AngleArgs: s = step_angle_args(*this); break;
      case Op::GenericArgument: s = step_generic_argument(*this); break;
      case Op::Bounds: s = step_bounds(*this); break;
      case Op::Bound: s = step_bound(*this); break;
    }
    if (!s.ok()) return s;
  }
  return {};
}

bool is_segment_ident(const Token* t) {
  if (t == nullptr || !t->is_ident()) return false;
  return t->is_raw_ident() || !is_reserved_word(t->text);
}

bool peek_turbofish(const Cursor& c) {
  if (!c.peek_puncts("::")) return false;
  const Token* t = c.peek_token(2);
  return t != nullptr && t->is_punct('<');
}

bool peek_path_start(const Cursor& c) { return c.peek_puncts("::") || is_segment_ident(c.peek_token()); }

Result<const Token*> lifetime(Cursor& c) {
  if (!c.peek_lifetime()) return expected_error(c, "lifetime");
  c.next_token();
  return c.next_token();
}

Status parse_terminated_with(Cursor& c, Status (*item)(Cursor&, void*), void* context) {
  while (!c.eof()) {
    FX_TRY(item(c, context));
    if (c.eof()) break;
    FX_TRY(c.expect_punct(','));
  }
  return {};
}

}  // namespace parse_internal

}  // namespace fx
