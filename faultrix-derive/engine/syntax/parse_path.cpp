// Paths and their generic arguments: type paths (`a::B<C>`, `Fn(A) -> B`),
// expression paths (`Self::f`, `f::<u8>`, `<T as Tr>::f`), and qualified
// selves.

#include "syntax/parse.h"
#include "syntax/parse_internal.h"
#include "tokens/vec.h"

namespace fx {

namespace parse_internal {

namespace parse_path_detail {

// `Fn(A, B) -> C` arguments: the cursor at the parenthesis group.
Status paren_args(Cursor& c, int depth) {
  Cursor inner = Cursor::inside(c.tree());
  auto input = [depth](Cursor& at) -> Status {
    FX_TRY(type(at, true, depth + 1));
    return {};
  };
  FX_TRY(parse_terminated(inner, input));
  if (c.peek_puncts("->")) {
    skip_tokens(c, 2);
    FX_TRY(type(c, false, depth + 1));
  }
  return {};
}

// A `<` that opens arguments, not the first character of `<=` or `<-`.
bool peek_open_angle(const Cursor& c) {
  if (!c.peek_punct('<')) return false;
  const Token* lt = c.peek_token();
  if (!lt->joint()) return true;
  const Token* after = c.peek_token(1);
  return after == nullptr || !(after->is_punct('=') || after->is_punct('-'));
}

Result<tree::PathSegment> segment(Cursor& c, PathStyle style, int depth) {
  const Token* begin = node_start(c);
  if (!is_segment_ident(c.peek_token())) return expected_error(c, "identifier");
  tree::PathSegment seg;
  seg.ident = c.next_token();
  if (peek_turbofish(c)) {
    skip_tokens(c, 2);
    FX_TRY_ASSIGN(args, angle_args(c, depth));
    seg.args_kind = tree::PathSegment::Args::Angle;
    seg.args = move(args);
  } else if (style == PathStyle::Type && peek_open_angle(c)) {
    FX_TRY_ASSIGN(args, angle_args(c, depth));
    seg.args_kind = tree::PathSegment::Args::Angle;
    seg.args = move(args);
  } else if (style == PathStyle::Type && c.peek_group(Delimiter::Parenthesis)) {
    FX_TRY(paren_args(c, depth));
    seg.args_kind = tree::PathSegment::Args::Paren;
  }
  seg.tokens = node_range(begin, c);
  return seg;
}

// Further `::segment`s after the first; stops before a `::` that is not
// followed by a segment (left for the caller to reject).
Status more_segments(Cursor& c, PathStyle style, int depth, Vec<tree::PathSegment>& out) {
  while (c.peek_puncts("::") && is_segment_ident(c.peek_token(2))) {
    skip_tokens(c, 2);
    FX_TRY_ASSIGN(seg, segment(c, style, depth));
    out.push_back(move(seg));
  }
  return {};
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

// The name of an associated item binding with its own arguments, as in
// `Item<'a> = T`.
Status assoc_name(Cursor& c, int depth) {
  c.next_token();
  if (peek_open_angle(c)) FX_TRY(angle_args(c, depth));
  return {};
}

Result<tree::GenericArgument> generic_argument(Cursor& c, int depth) {
  const Token* begin = node_start(c);
  tree::GenericArgument arg;
  if (c.peek_lifetime()) {
    FX_TRY_ASSIGN(name, lifetime(c));
    arg.kind = tree::GenericArgument::Kind::Lifetime;
    arg.lifetime = name;
    arg.tokens = node_range(begin, c);
    return arg;
  }
  if (peek_const_value(c)) {
    const_value(c);
    arg.kind = tree::GenericArgument::Kind::Const;
    arg.tokens = node_range(begin, c);
    return arg;
  }
  // `Item = T`, `Item<'a> = T`, `N = 3` and `Item: Bound` start with an
  // identifier, as a plain type argument does: look ahead on a fork.
  if (is_segment_ident(c.peek_token())) {
    Cursor fork = c.fork();
    fork.next_token();
    bool has_args = !peek_open_angle(fork) || skip_angle(fork);
    if (has_args && fork.peek_punct('=') && !fork.peek_puncts("==")) {
      FX_TRY(assoc_name(c, depth));
      c.next_token();
      if (peek_const_value(c)) {
        const_value(c);
        arg.kind = tree::GenericArgument::Kind::AssocConst;
      } else {
        FX_TRY_ASSIGN(value, type(c, true, depth + 1));
        arg.kind = tree::GenericArgument::Kind::AssocType;
        arg.type = make<tree::Type>(move(value));
      }
      arg.tokens = node_range(begin, c);
      return arg;
    }
    if (has_args && fork.peek_punct(':') && !fork.peek_puncts("::")) {
      FX_TRY(assoc_name(c, depth));
      c.next_token();
      FX_TRY(bounds(c, depth));
      arg.kind = tree::GenericArgument::Kind::Constraint;
      arg.tokens = node_range(begin, c);
      return arg;
    }
  }
  FX_TRY_ASSIGN(ty, type(c, true, depth + 1));
  arg.kind = tree::GenericArgument::Kind::Type;
  arg.type = make<tree::Type>(move(ty));
  arg.tokens = node_range(begin, c);
  return arg;
}

}  // namespace parse_path_detail

Result<Vec<tree::GenericArgument>> angle_args(Cursor& c, int depth) {
  FX_TRY(c.expect_punct('<'));
  Vec<tree::GenericArgument> args;
  while (true) {
    if (c.peek_punct('>')) {
      c.next_token();
      return args;
    }
    FX_TRY_ASSIGN(arg, parse_path_detail::generic_argument(c, depth));
    args.push_back(move(arg));
    if (c.peek_punct(',')) {
      c.next_token();
    } else if (!c.peek_punct('>')) {
      Lookahead la(c);
      la.expect("`,`");
      la.expect("`>`");
      return la.error();
    }
  }
}

Result<tree::Path> path(Cursor& c, PathStyle style, int depth) {
  const Token* begin = node_start(c);
  tree::Path out;
  if (c.peek_puncts("::")) {
    skip_tokens(c, 2);
    out.leading_colon = true;
  }
  FX_TRY_ASSIGN(first, parse_path_detail::segment(c, style, depth));
  out.segments.push_back(move(first));
  FX_TRY(parse_path_detail::more_segments(c, style, depth, out.segments));
  out.tokens = node_range(begin, c);
  return out;
}

Status qualified_path(Cursor& c, PathStyle style, int depth, tree::Type& out) {
  const Token* begin = node_start(c);
  FX_TRY(c.expect_punct('<'));
  FX_TRY_ASSIGN(qself, type(c, true, depth + 1));
  out.qself = make<tree::Type>(move(qself));
  tree::Path trait_path;
  if (c.peek_ident("as")) {
    c.next_token();
    FX_TRY_ASSIGN(p, path(c, PathStyle::Type, depth));
    trait_path = move(p);
  }
  FX_TRY(c.expect_punct('>'));
  FX_TRY(c.expect_puncts("::"));
  out.qself_position = trait_path.segments.size();
  out.path.leading_colon = trait_path.leading_colon;
  out.path.segments = move(trait_path.segments);
  FX_TRY_ASSIGN(seg, parse_path_detail::segment(c, style, depth));
  out.path.segments.push_back(move(seg));
  FX_TRY(parse_path_detail::more_segments(c, style, depth, out.path.segments));
  out.path.tokens = node_range(begin, c);
  return {};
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
  return parse_internal::angle_args(c, 0);
}

}  // namespace fx
