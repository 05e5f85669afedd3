// Paths and their generic arguments: type paths (`a::B<C>`, `Fn(A) -> B`),
// expression paths (`Self::f`, `f::<u8>`, `<T as Tr>::f`), and qualified
// selves.

#include "base/vec.h"
#include "syntax/parse.h"
#include "syntax/parse_internal.h"
#include "syntax/parse_state.h"

namespace fx {

namespace parse_internal {

namespace parse_path_detail {

// A `<` that opens arguments, not the first character of `<=` or `<-`.
bool peek_open_angle(const Cursor& c) {
  if (!c.peek_punct('<')) return false;
  const Token* lt = c.peek_token();
  if (!lt->joint()) return true;
  const Token* after = c.peek_token(1);
  return after == nullptr || !(after->is_punct('=') || after->is_punct('-'));
}

// The value of an associated constant or a const argument: a literal, a
// negated literal, a block, or `true`/`false`. Kept as tokens.
bool peek_const_value(const Cursor& c) {
  const Token* t = c.peek_token();
  if (t == nullptr) return false;
  if (t->is_literal() || t->is_ident("true") || t->is_ident("false")) return true;
  if (t->is_group(Delimiter::Brace)) return true;
  if (t->is_punct('-')) {
    const Token* next = c.peek_token(1);
    return next != nullptr && next->is_literal();
  }
  return false;
}

void const_value(Cursor& c) {
  if (c.peek_punct('-')) c.next_token();
  c.next_token();
}

// Steps over `<...>` by counting angle brackets, without parsing: the
// lookahead below must not parse nested arguments once per guess, which
// would be exponential in their nesting. `->` does not close a bracket.
bool skip_angle(Cursor& c) {
  int open = 0;
  bool after_joint_minus = false;
  while (const Token* t = c.tree()) {
    if (t->is_punct('<')) {
      ++open;
    } else if (t->is_punct('>') && !after_joint_minus) {
      if (--open == 0) return true;
    }
    after_joint_minus = t->is_punct('-') && t->joint();
  }
  return false;
}

// Enters the path's next segment at `f`'s cursor, and resumes the path in
// PathNext after it; `f` carries the path's style and where its tokens
// begin.
Status next_segment(Nest& n, const Frame& f, tree::Path& path) {
  n.then(kPathNext, f, path);
  return n.enter(kSegment, f.c, f.depth, path.segments.emplace_back(), true, f.style);
}

// A further `::segment`: not a `::` without a segment after it (left for
// the caller to reject).
bool peek_more_segments(const Cursor& c) { return c.peek_puncts("::") && is_segment_ident(c.peek_token(2)); }

}  // namespace parse_path_detail

using namespace parse_path_detail;

// A path: an optional leading `::`, then segments.
template <>
Status step<State::Path>(Nest& n, const Frame& f) {
  tree::Path& out = f.out.get(kPath);
  Cursor& c = *f.c;
  Frame p = f;
  p.begin = node_start(c);
  if (c.peek_puncts("::")) {
    skip_tokens(c, 2);
    out.leading_colon = true;
  }
  return next_segment(n, p, out);
}

template <>
Status step<State::PathNext>(Nest& n, const Frame& f) {
  tree::Path& out = f.out.get(kPathNext);
  Cursor& c = *f.c;
  if (peek_more_segments(c)) {
    skip_tokens(c, 2);
    return next_segment(n, f, out);
  }
  out.tokens = node_range(f.begin, c);
  return {};
}

// One segment with its arguments, which are a level down.
template <>
Status step<State::Segment>(Nest& n, const Frame& f) {
  tree::PathSegment& seg = f.out.get(kSegment);
  Cursor& c = *f.c;
  Frame s = f;
  s.begin = node_start(c);
  if (!is_segment_ident(c.peek_token())) return expected_error(c, "identifier");
  seg.ident = c.next_token();
  bool turbofish = peek_turbofish(c);
  if (turbofish) skip_tokens(c, 2);
  if (turbofish || (f.style == PathStyle::Type && peek_open_angle(c))) {
    seg.args_kind = tree::PathSegment::Args::Angle;
    n.then(kSegmentEnd, s, seg);
    return n.enter(kAngleArgs, f.c, f.depth + 1, seg.args);
  }
  if (f.style == PathStyle::Type && c.peek_group(Delimiter::Parenthesis)) {
    seg.args_kind = tree::PathSegment::Args::Paren;
    n.then(kSegmentEnd, s, seg);
    return n.enter(kParenArgs, f.c, f.depth + 1, nothing());
  }
  return n.go(kSegmentEnd, s, seg);
}

template <>
Status step<State::SegmentEnd>(Nest&, const Frame& f) {
  tree::PathSegment& seg = f.out.get(kSegmentEnd);
  seg.tokens = node_range(f.begin, *f.c);
  return {};
}

// `Fn(A, B) -> C` arguments: the cursor at the parenthesis group, the
// frame's level that of the arguments. They are checked, not kept.
template <>
Status step<State::ParenArgs>(Nest& n, const Frame& f) {
  return n.go(kParenArgsItem, inside_group(f), nothing());
}

template <>
Status step<State::ParenArgsItem>(Nest& n, const Frame& f) {
  if (list_ends(*f.inner, ListEnd::Group)) return n.go(kReturnType, f, nothing());
  n.then(kParenArgsSeparator, f, nothing());
  return n.enter(kType, f.inner, f.depth, *make<tree::Type>());
}

template <>
Status step<State::ParenArgsSeparator>(Nest& n, const Frame& f) {
  FX_TRY(list_separator(*f.inner, ListEnd::Group));
  return n.go(kParenArgsItem, f, nothing());
}

// `-> T` after the arguments, if written; T at the frame's level, and
// without bounds after it (they would be ambiguous).
template <>
Status step<State::ReturnType>(Nest& n, const Frame& f) {
  Cursor& c = *f.c;
  if (!c.peek_puncts("->")) return {};
  skip_tokens(c, 2);
  return n.enter(kType, f.c, f.depth, *make<tree::Type>(), false);
}

// `<Q as Trait>::rest`, filling a type: the qualified self is a level down;
// the trait path and the segments after `>` are at the type's level. The
// trait path's segments are the first of the type's path, so that
// `qself_position` counts them.
template <>
Status step<State::QualifiedPath>(Nest& n, const Frame& f) {
  tree::Type& out = f.out.get(kQualifiedPath);
  Cursor& c = *f.c;
  Frame q = f;
  q.begin = node_start(c);
  FX_TRY(c.expect_punct('<'));
  out.kind = tree::Type::Kind::Path;
  n.then(kQualifiedPathTrait, q, out);
  return nested_type(n, f.c, f.depth + 1, out.qself);
}

template <>
Status step<State::QualifiedPathTrait>(Nest& n, const Frame& f) {
  tree::Type& out = f.out.get(kQualifiedPathTrait);
  Cursor& c = *f.c;
  if (!c.peek_ident("as")) return n.go(kQualifiedPathRest, f, out);
  c.next_token();
  n.then(kQualifiedPathRest, f, out);
  return n.enter(kPath, f.c, f.depth, out.path);
}

// `>::` and the segments after it, which end the path.
template <>
Status step<State::QualifiedPathRest>(Nest& n, const Frame& f) {
  tree::Type& out = f.out.get(kQualifiedPathRest);
  Cursor& c = *f.c;
  FX_TRY(c.expect_punct('>'));
  FX_TRY(c.expect_puncts("::"));
  out.qself_position = out.path.segments.size();
  return next_segment(n, f, out.path);
}

// `<...>` with the cursor at `<`, each argument at the frame's level.
template <>
Status step<State::AngleArgs>(Nest& n, const Frame& f) {
  Vec<tree::GenericArgument>& args = f.out.get(kAngleArgs);
  FX_TRY(f.c->expect_punct('<'));
  return n.go(kAngleArgsItem, f, args);
}

template <>
Status step<State::AngleArgsItem>(Nest& n, const Frame& f) {
  Vec<tree::GenericArgument>& args = f.out.get(kAngleArgsItem);
  Cursor& c = *f.c;
  if (list_ends(c, ListEnd::Angle)) {
    c.next_token();
    return {};
  }
  n.then(kAngleArgsSeparator, f, args);
  return n.enter(kGenericArgument, f.c, f.depth, args.emplace_back());
}

template <>
Status step<State::AngleArgsSeparator>(Nest& n, const Frame& f) {
  Vec<tree::GenericArgument>& args = f.out.get(kAngleArgsSeparator);
  FX_TRY(list_separator(*f.c, ListEnd::Angle));
  return n.go(kAngleArgsItem, f, args);
}

// One generic argument. `Item = T`, `Item<'a> = T`, `N = 3` and
// `Item: Bound` start with an identifier, as a plain type argument does;
// a fork looks ahead to tell them apart. The name's own arguments are a
// level down; the value, bounds or type are at the argument's level.
template <>
Status step<State::GenericArgument>(Nest& n, const Frame& f) {
  tree::GenericArgument& arg = f.out.get(kGenericArgument);
  using Kind = tree::GenericArgument::Kind;
  Cursor& c = *f.c;
  Frame a = f;
  a.begin = node_start(c);
  if (c.peek_lifetime()) {
    FX_TRY_ASSIGN(name, lifetime(c));
    arg.kind = Kind::Lifetime;
    arg.lifetime = name;
    return n.go(kGenericArgumentEnd, a, arg);
  }
  if (peek_const_value(c)) {
    const_value(c);
    arg.kind = Kind::Const;
    return n.go(kGenericArgumentEnd, a, arg);
  }
  bool binding = false;
  bool constraint = false;
  if (is_segment_ident(c.peek_token())) {
    Cursor fork = c.fork();
    fork.next_token();
    bool has_args = !peek_open_angle(fork) || skip_angle(fork);
    binding = has_args && fork.peek_punct('=') && !fork.peek_puncts("==");
    constraint = has_args && fork.peek_punct(':') && !fork.peek_puncts("::");
  }
  if (!binding && !constraint) {
    arg.kind = Kind::Type;
    n.then(kGenericArgumentEnd, a, arg);
    return nested_type(n, f.c, f.depth, arg.type);
  }
  c.next_token();
  if (peek_open_angle(c)) {
    if (binding) {
      n.then(kAssocBinding, a, arg);
    } else {
      n.then(kAssocConstraint, a, arg);
    }
    return n.enter(kAngleArgs, f.c, f.depth + 1, *make<Vec<tree::GenericArgument>>());
  }
  if (binding) return n.go(kAssocBinding, a, arg);
  return n.go(kAssocConstraint, a, arg);
}

// `= T` or `= 3` after an associated item's name.
template <>
Status step<State::AssocBinding>(Nest& n, const Frame& f) {
  tree::GenericArgument& arg = f.out.get(kAssocBinding);
  Cursor& c = *f.c;
  c.next_token();
  if (peek_const_value(c)) {
    const_value(c);
    arg.kind = tree::GenericArgument::Kind::AssocConst;
    return n.go(kGenericArgumentEnd, f, arg);
  }
  arg.kind = tree::GenericArgument::Kind::AssocType;
  n.then(kGenericArgumentEnd, f, arg);
  return nested_type(n, f.c, f.depth, arg.type);
}

// `: Bounds` after an associated item's name.
template <>
Status step<State::AssocConstraint>(Nest& n, const Frame& f) {
  tree::GenericArgument& arg = f.out.get(kAssocConstraint);
  f.c->next_token();
  arg.kind = tree::GenericArgument::Kind::Constraint;
  n.then(kGenericArgumentEnd, f, arg);
  return n.enter(kBounds, f.c, f.depth, nothing(), true);
}

template <>
Status step<State::GenericArgumentEnd>(Nest&, const Frame& f) {
  tree::GenericArgument& arg = f.out.get(kGenericArgumentEnd);
  arg.tokens = node_range(f.begin, *f.c);
  return {};
}

Result<Vec<tree::GenericArgument>> angle_args(Cursor& c, int depth) {
  Vec<tree::GenericArgument> out;
  FX_TRY(run_nested(kAngleArgs, c, depth, out));
  return out;
}

Result<tree::Path> path(Cursor& c, PathStyle style, int depth) {
  tree::Path out;
  FX_TRY(run_nested(kPath, c, depth, out, true, style));
  return out;
}

Status qualified_path(Cursor& c, PathStyle style, int depth, tree::Type& out) {
  return run_nested(kQualifiedPath, c, depth, out, true, style);
}

}  // namespace parse_internal

Result<TokenRange> parse_expr_path(Cursor& c) {
  using namespace parse_internal;
  const Token* begin = node_start(c);
  if (c.peek_punct('<')) {
    tree::Type holder;
    FX_TRY(qualified_path(c, PathStyle::Expr, 0, holder));
  } else {
    FX_TRY(path(c, PathStyle::Expr, 0));
  }
  return node_range(begin, c);
}

Result<Vec<tree::GenericArgument>> parse_angle_bracketed_args(Cursor& c) {
  return parse_internal::angle_args(c, 1);
}

}  // namespace fx
