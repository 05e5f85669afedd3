// Paths and their generic arguments: type paths (`a::B<C>`, `Fn(A) -> B`),
// expression paths (`Self::f`, `f::<u8>`, `<T as Tr>::f`), and qualified
// selves.

#include "base/vec.h"
#include "syntax/parse.h"
#include "syntax/parse_internal.h"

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

// Enters the next segment of a path (a fresh slot kept as the frame's
// child), resuming at `step`.
Status next_segment(Nest& n, uint8_t step) {
  Frame& f = n.top();
  f.step = step;
  f.child = make<tree::PathSegment>();
  return n.enter(Op::Segment, f.c, f.child, f.depth, true, f.style);
}

// A further `::segment`: not a `::` without a segment after it (left for
// the caller to reject).
bool peek_more_segments(const Cursor& c) { return c.peek_puncts("::") && is_segment_ident(c.peek_token(2)); }

// The forms of generic argument that start like a type and are told apart
// by what follows their name.
enum class Form : uint8_t { Type, Binding, Constraint };

}  // namespace parse_path_detail

using namespace parse_path_detail;

// `Fn(A, B) -> C` arguments: the cursor at the parenthesis group, `depth`
// the level of the arguments. Steps: 1 before an argument, 2 after one, 3
// after the return type.
Status step_paren_args(Nest& n) {
  Frame& f = n.top();
  Cursor& c = *f.c;
  switch (f.step) {
    case 0: f.inner = arena_cursor(Cursor::inside(c.tree())); [[fallthrough]];
    case 1:
      if (!f.inner->eof()) {
        f.step = 2;
        return n.enter(Op::Type, f.inner, make<tree::Type>(), f.depth);
      }
      break;
    case 2:
      if (!f.inner->eof()) {
        FX_TRY(f.inner->expect_punct(','));
        f.step = 1;
        return {};
      }
      break;
    default: n.leave(); return {};
  }
  if (c.peek_puncts("->")) {
    skip_tokens(c, 2);
    f.step = 3;
    return n.enter(Op::Type, f.c, make<tree::Type>(), f.depth, false);
  }
  n.leave();
  return {};
}

// One segment with its arguments, which are a level down.
Status step_segment(Nest& n) {
  Frame& f = n.top();
  Cursor& c = *f.c;
  tree::PathSegment& seg = *static_cast<tree::PathSegment*>(f.out);
  if (f.step == 0) {
    f.begin = node_start(c);
    if (!is_segment_ident(c.peek_token())) return expected_error(c, "identifier");
    seg.ident = c.next_token();
    bool turbofish = peek_turbofish(c);
    if (turbofish) skip_tokens(c, 2);
    if (turbofish || (f.style == PathStyle::Type && peek_open_angle(c))) {
      seg.args_kind = tree::PathSegment::Args::Angle;
      f.step = 1;
      return n.enter(Op::AngleArgs, f.c, &seg.args, f.depth + 1);
    }
    if (f.style == PathStyle::Type && c.peek_group(Delimiter::Parenthesis)) {
      seg.args_kind = tree::PathSegment::Args::Paren;
      f.step = 1;
      return n.enter(Op::ParenArgs, f.c, nullptr, f.depth + 1);
    }
  }
  seg.tokens = node_range(f.begin, c);
  n.leave();
  return {};
}

// A path: an optional leading `::`, then segments.
Status step_path(Nest& n) {
  Frame& f = n.top();
  Cursor& c = *f.c;
  tree::Path& out = *static_cast<tree::Path*>(f.out);
  if (f.step == 0) {
    f.begin = node_start(c);
    if (c.peek_puncts("::")) {
      skip_tokens(c, 2);
      out.leading_colon = true;
    }
    return next_segment(n, 1);
  }
  out.segments.push_back(move(*static_cast<tree::PathSegment*>(f.child)));
  if (peek_more_segments(c)) {
    skip_tokens(c, 2);
    return next_segment(n, 1);
  }
  out.tokens = node_range(f.begin, c);
  n.leave();
  return {};
}

// `<Q as Trait>::rest`, filling a type: the qualified self is a level down;
// the trait path and the segments after `>` are at the type's level. Steps:
// 1 after the qualified self, 2 after the trait path, 3 after a segment.
Status step_qualified_path(Nest& n) {
  Frame& f = n.top();
  Cursor& c = *f.c;
  tree::Type& out = *static_cast<tree::Type*>(f.out);
  switch (f.step) {
    case 0:
      f.begin = node_start(c);
      FX_TRY(c.expect_punct('<'));
      f.step = 1;
      f.child = make<tree::Type>();
      return n.enter(Op::Type, f.c, f.child, f.depth + 1);
    case 1:
      out.qself = static_cast<tree::Type*>(f.child);
      f.child = make<tree::Path>();
      if (c.peek_ident("as")) {
        c.next_token();
        f.step = 2;
        return n.enter(Op::Path, f.c, f.child, f.depth);
      }
      [[fallthrough]];
    case 2: {
      tree::Path& trait_path = *static_cast<tree::Path*>(f.child);
      FX_TRY(c.expect_punct('>'));
      FX_TRY(c.expect_puncts("::"));
      out.qself_position = trait_path.segments.size();
      out.path.leading_colon = trait_path.leading_colon;
      out.path.segments = move(trait_path.segments);
      return next_segment(n, 3);
    }
    default:
      out.path.segments.push_back(move(*static_cast<tree::PathSegment*>(f.child)));
      if (peek_more_segments(c)) {
        skip_tokens(c, 2);
        return next_segment(n, 3);
      }
      out.path.tokens = node_range(f.begin, c);
      n.leave();
      return {};
  }
}

// `<...>` with the cursor at `<`, each argument at the frame's level.
Status step_angle_args(Nest& n) {
  Frame& f = n.top();
  Cursor& c = *f.c;
  auto& args = *static_cast<Vec<tree::GenericArgument>*>(f.out);
  if (f.step == 0) {
    FX_TRY(c.expect_punct('<'));
  } else {
    args.push_back(move(*static_cast<tree::GenericArgument*>(f.child)));
    if (c.peek_punct(',')) {
      c.next_token();
    } else if (!c.peek_punct('>')) {
      Lookahead la(c);
      la.expect("`,`");
      la.expect("`>`");
      return la.error();
    }
  }
  if (c.peek_punct('>')) {
    c.next_token();
    n.leave();
    return {};
  }
  f.step = 1;
  f.child = make<tree::GenericArgument>();
  return n.enter(Op::GenericArgument, f.c, f.child, f.depth);
}

// One generic argument. `Item = T`, `Item<'a> = T`, `N = 3` and
// `Item: Bound` start with an identifier, as a plain type argument does;
// a fork looks ahead to tell them apart. The name's own arguments are a
// level down; the value, bounds or type are at the argument's level.
// Steps: 1 after the name's arguments, 2 after the value or bounds.
Status step_generic_argument(Nest& n) {
  Frame& f = n.top();
  Cursor& c = *f.c;
  tree::GenericArgument& arg = *static_cast<tree::GenericArgument*>(f.out);
  using Kind = tree::GenericArgument::Kind;
  switch (f.step) {
    case 0: {
      f.begin = node_start(c);
      if (c.peek_lifetime()) {
        FX_TRY_ASSIGN(name, lifetime(c));
        arg.kind = Kind::Lifetime;
        arg.lifetime = name;
        break;
      }
      if (peek_const_value(c)) {
        const_value(c);
        arg.kind = Kind::Const;
        break;
      }
      Form form = Form::Type;
      if (is_segment_ident(c.peek_token())) {
        Cursor fork = c.fork();
        fork.next_token();
        bool has_args = !peek_open_angle(fork) || skip_angle(fork);
        if (has_args && fork.peek_punct('=') && !fork.peek_puncts("==")) form = Form::Binding;
        if (has_args && fork.peek_punct(':') && !fork.peek_puncts("::")) form = Form::Constraint;
      }
      f.variant = static_cast<uint8_t>(form);
      if (form == Form::Type) {
        arg.kind = Kind::Type;
        arg.type = make<tree::Type>();
        f.step = 2;
        return n.enter(Op::Type, f.c, arg.type, f.depth);
      }
      c.next_token();
      if (peek_open_angle(c)) {
        f.step = 1;
        return n.enter(Op::AngleArgs, f.c, make<Vec<tree::GenericArgument>>(), f.depth + 1);
      }
    }
      [[fallthrough]];
    case 1:
      // The `=` or `:` after the name.
      c.next_token();
      if (static_cast<Form>(f.variant) == Form::Constraint) {
        arg.kind = Kind::Constraint;
        f.step = 2;
        return n.enter(Op::Bounds, f.c, nullptr, f.depth, true);
      }
      if (peek_const_value(c)) {
        const_value(c);
        arg.kind = Kind::AssocConst;
        break;
      }
      arg.kind = Kind::AssocType;
      arg.type = make<tree::Type>();
      f.step = 2;
      return n.enter(Op::Type, f.c, arg.type, f.depth);
    default: break;
  }
  arg.tokens = node_range(f.begin, c);
  n.leave();
  return {};
}

Result<Vec<tree::GenericArgument>> angle_args(Cursor& c, int depth) {
  Vec<tree::GenericArgument> out;
  Frame root;
  root.op = Op::AngleArgs;
  root.c = &c;
  root.out = &out;
  root.depth = depth;
  Nest nest;
  FX_TRY(nest.run(root));
  return out;
}

Result<tree::Path> path(Cursor& c, PathStyle style, int depth) {
  tree::Path out;
  Frame root;
  root.op = Op::Path;
  root.c = &c;
  root.out = &out;
  root.depth = depth;
  root.style = style;
  Nest nest;
  FX_TRY(nest.run(root));
  return out;
}

Status qualified_path(Cursor& c, PathStyle style, int depth, tree::Type& out) {
  Frame root;
  root.op = Op::QualifiedPath;
  root.c = &c;
  root.out = &out;
  root.depth = depth;
  root.style = style;
  Nest nest;
  return nest.run(root);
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
