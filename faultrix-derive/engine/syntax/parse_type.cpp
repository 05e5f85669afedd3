// Types and trait bounds: every type form of the language, parsed into the
// structure tree.h keeps (paths, references, element types) and checked
// where only its tokens are kept (trait objects, fn pointers, bounds).
#include "syntax/parse.h"
#include "syntax/parse_internal.h"

namespace fx {
namespace parse_internal {

namespace parse_type_detail {

using tree::Type;

bool peek_variadic(const Cursor& c) { return c.peek_puncts("..."); }

// `name:` or `_:` before a fn pointer argument's type (not `a::b`).
bool peek_arg_name(const Cursor& c) {
  const Token* name = c.peek_token(0);
  const Token* colon = c.peek_token(1);
  if (name == nullptr || colon == nullptr || !colon->is_punct(':')) return false;
  if (!is_segment_ident(name) && !name->is_ident("_")) return false;
  const Token* after = c.peek_token(2);
  return !(colon->joint() && after != nullptr && after->is_punct(':'));
}

bool peek_fn_start(const Cursor& c) {
  return c.peek_ident("fn") || c.peek_ident("unsafe") || c.peek_ident("extern");
}

Type& out_type(Frame& f) { return *static_cast<Type*>(f.out); }
Type* child_type(Frame& f) { return static_cast<Type*>(f.child); }

// Enters a nested type one level down, into a fresh slot kept as the
// frame's child, resuming at `step`.
Status nested_type(Nest& n, Cursor* c, bool allow_plus, uint8_t step) {
  Frame& f = n.top();
  f.step = step;
  f.child = make<Type>();
  return n.enter(Op::Type, c, f.child, f.depth + 1, allow_plus);
}

// The production whose result is this frame's own: it fills the same type,
// at the same level, resuming at `step`.
Status same_type(Nest& n, Op op, uint8_t step) {
  Frame& f = n.top();
  f.step = step;
  return n.enter(op, f.c, f.out, f.depth, f.allow_plus);
}

}  // namespace parse_type_detail

using namespace parse_type_detail;

// A type. An empty invisible group (an empty `$vis` substitution) stands
// for nothing; a type that arrived in an invisible group is a GroupType.
Status step_type(Nest& n) {
  Frame& f = n.top();
  Cursor& c = *f.c;
  Type& out = out_type(f);
  if (f.step == 1) {
    out.tokens = node_range(f.begin, c);
    n.leave();
    return {};
  }
  while (c.pos() != c.end() && c.pos()->is_group(Delimiter::None) && c.pos()->len == 0) c.tree();
  if (c.pos() != c.end() && c.pos()->is_group(Delimiter::None)) {
    f.op = Op::GroupType;
    return {};
  }
  f.begin = node_start(c);
  const Token* t = c.peek_token();
  if (t == nullptr) return expected_error(c, "type");
  Op op;
  if (t->is_group(Delimiter::Parenthesis)) {
    op = Op::ParenOrTuple;
  } else if (t->is_group(Delimiter::Bracket)) {
    op = Op::SliceOrArray;
  } else if (t->is_punct('&')) {
    op = Op::Reference;
  } else if (t->is_punct('*')) {
    op = Op::Pointer;
  } else if (t->is_punct('!') || t->is_ident("_") || t->is_punct('_')) {
    c.next_token();
    out.kind = t->is_punct('!') ? Type::Kind::Never : Type::Kind::Infer;
    out.tokens = node_range(f.begin, c);
    n.leave();
    return {};
  } else if (t->is_punct('<')) {
    out.kind = Type::Kind::Path;
    op = Op::QualifiedPath;
  } else if (t->is_ident("dyn") || t->is_ident("impl")) {
    f.variant = static_cast<uint8_t>(t->is_ident("dyn") ? Type::Kind::TraitObject : Type::Kind::ImplTrait);
    op = Op::Bounded;
  } else if (t->is_ident("for")) {
    op = Op::HigherRanked;
  } else if (peek_fn_start(c)) {
    op = Op::BareFn;
  } else if (peek_path_start(c)) {
    op = Op::PathType;
  } else {
    return expected_error(c, "type");
  }
  // The chosen form fills this type at this level; its tokens are set when
  // it is done.
  uint8_t variant = f.variant;
  FX_TRY(same_type(n, op, 1));
  n.top().variant = variant;
  return {};
}

// A type that arrived in an invisible group stays one opaque unit; its
// contents must still be a type.
Status step_group_type(Nest& n) {
  Frame& f = n.top();
  if (f.step == 0) {
    f.begin = f.c->tree();
    f.inner = arena_cursor(Cursor::inside(f.begin));
    return nested_type(n, f.inner, true, 1);
  }
  FX_TRY(f.inner->expect_end());
  Type& out = out_type(f);
  out.kind = Type::Kind::Group;
  out.elem = child_type(f);
  out.tokens = TokenRange{f.begin, f.begin->next()};
  n.leave();
  return {};
}

// `( ... )`: the unit type, a parenthesised type, or a tuple (`(T,)` is a
// one-element tuple). Steps: 1 after the first type, 2 before a further
// element, 3 after it.
Status step_paren_or_tuple(Nest& n) {
  Frame& f = n.top();
  Type& out = out_type(f);
  switch (f.step) {
    case 0:
      f.inner = arena_cursor(Cursor::inside(f.c->tree()));
      if (f.inner->eof()) {
        out.kind = Type::Kind::Tuple;
        n.leave();
        return {};
      }
      return nested_type(n, f.inner, true, 1);
    case 1:
      if (f.inner->eof()) {
        out.kind = Type::Kind::Paren;
        out.elem = child_type(f);
        n.leave();
        return {};
      }
      FX_TRY(f.inner->expect_punct(','));
      out.kind = Type::Kind::Tuple;
      out.elems.push_back(child_type(f));
      [[fallthrough]];
    case 2:
      if (f.inner->eof()) {
        n.leave();
        return {};
      }
      return nested_type(n, f.inner, true, 3);
    default:
      out.elems.push_back(child_type(f));
      if (f.inner->eof()) {
        n.leave();
        return {};
      }
      FX_TRY(f.inner->expect_punct(','));
      f.step = 2;
      return {};
  }
}

// `[T]` or `[T; N]`; the length stays tokens (it is an expression).
Status step_slice_or_array(Nest& n) {
  Frame& f = n.top();
  if (f.step == 0) {
    f.inner = arena_cursor(Cursor::inside(f.c->tree()));
    return nested_type(n, f.inner, true, 1);
  }
  Type& out = out_type(f);
  Cursor& inner = *f.inner;
  out.kind = Type::Kind::Slice;
  if (!inner.eof()) {
    FX_TRY(inner.expect_punct(';'));
    if (inner.eof()) return expected_error(inner, "expression");
    while (inner.tree() != nullptr) {
    }
    out.kind = Type::Kind::Array;
  }
  out.elem = child_type(f);
  n.leave();
  return {};
}

Status step_reference(Nest& n) {
  Frame& f = n.top();
  Type& out = out_type(f);
  if (f.step == 0) {
    Cursor& c = *f.c;
    c.next_token();
    out.kind = Type::Kind::Reference;
    if (c.peek_lifetime()) {
      FX_TRY_ASSIGN(name, lifetime(c));
      out.lifetime = name;
    }
    if (c.peek_ident("mut")) {
      c.next_token();
      out.mutable_ = true;
    }
    // `&A + B` is ambiguous in Rust; a `+` after the element ends the type.
    return nested_type(n, f.c, false, 1);
  }
  out.elem = child_type(f);
  n.leave();
  return {};
}

Status step_pointer(Nest& n) {
  Frame& f = n.top();
  Type& out = out_type(f);
  if (f.step == 0) {
    Cursor& c = *f.c;
    c.next_token();
    out.kind = Type::Kind::Ptr;
    Lookahead la(c);
    if (la.peek_ident("mut", "`mut`")) {
      out.mutable_ = true;
    } else if (!la.peek_ident("const", "`const`")) {
      return la.error();
    }
    c.next_token();
    return nested_type(n, f.c, false, 1);
  }
  out.elem = child_type(f);
  n.leave();
  return {};
}

// `dyn A + 'a` or `impl A + B`: the cursor at the keyword. The bounds are
// part of the type, at its level.
Status step_bounded(Nest& n) {
  Frame& f = n.top();
  if (f.step == 0) {
    Cursor& c = *f.c;
    c.next_token();
    if (!peek_bound_start(c)) return expected_error(c, "trait bound");
    f.step = 1;
    return n.enter(Op::Bounds, f.c, nullptr, f.depth, f.allow_plus);
  }
  out_type(f).kind = static_cast<Type::Kind>(f.variant);
  n.leave();
  return {};
}

// `unsafe extern "C" fn(x: u8, ...) -> u8`, the cursor after any `for<...>`.
// Steps: 1 before an argument, 2 after an argument's type, 3 after the
// arguments, 4 after the return type.
Status step_bare_fn(Nest& n) {
  Frame& f = n.top();
  Cursor& c = *f.c;
  switch (f.step) {
    case 0: {
      if (c.peek_ident("unsafe")) c.next_token();
      if (c.peek_ident("extern")) {
        c.next_token();
        if (c.peek_literal()) c.next_token();
      }
      if (!c.peek_ident("fn")) return expected_error(c, "`fn`");
      c.next_token();
      FX_TRY_ASSIGN(group, c.expect_group(Delimiter::Parenthesis));
      f.inner = arena_cursor(Cursor::inside(group));
    }
      [[fallthrough]];
    case 1: {
      Cursor& at = *f.inner;
      if (!at.eof()) {
        FX_TRY(parse_outer_attributes(at));
        if (peek_arg_name(at)) {
          at.next_token();
          at.next_token();
        }
        if (!peek_variadic(at)) return nested_type(n, f.inner, true, 2);
        // C variadics come last, optionally followed by a comma.
        skip_tokens(at, 3);
        if (!at.eof()) FX_TRY(at.expect_punct(','));
        FX_TRY(at.expect_end());
      }
      break;
    }
    case 2:
      if (!f.inner->eof()) {
        FX_TRY(f.inner->expect_punct(','));
        f.step = 1;
        return {};
      }
      break;
    default:
      out_type(f).kind = Type::Kind::BareFn;
      n.leave();
      return {};
  }
  if (c.peek_puncts("->")) {
    skip_tokens(c, 2);
    return nested_type(n, f.c, false, 4);
  }
  out_type(f).kind = Type::Kind::BareFn;
  n.leave();
  return {};
}

// `for<'a> fn(&'a u8)` or the bare trait object `for<'a> Fn(&'a u8) + Send`.
Status step_higher_ranked(Nest& n) {
  Frame& f = n.top();
  Cursor& c = *f.c;
  switch (f.step) {
    case 0:
      FX_TRY(bound_lifetimes(c));
      if (peek_fn_start(c)) {
        f.op = Op::BareFn;
        return {};
      }
      if (!peek_path_start(c)) return expected_error(c, "`fn` or trait bound");
      f.step = 1;
      return n.enter(Op::Path, f.c, make<tree::Path>(), f.depth);
    case 1:
      if (f.allow_plus && c.peek_punct('+')) {
        c.next_token();
        f.step = 2;
        return n.enter(Op::Bounds, f.c, nullptr, f.depth, true);
      }
      [[fallthrough]];
    default:
      out_type(f).kind = Type::Kind::TraitObject;
      n.leave();
      return {};
  }
}

// A path type, or what a path can start: a macro type `m!(...)`, or a bare
// trait object `A + B` where `+` is allowed.
Status step_path_type(Nest& n) {
  Frame& f = n.top();
  Cursor& c = *f.c;
  Type& out = out_type(f);
  if (f.step == 0) {
    f.step = 1;
    f.child = make<tree::Path>();
    return n.enter(Op::Path, f.c, f.child, f.depth);
  }
  if (f.step == 2) {
    out.kind = Type::Kind::TraitObject;
    n.leave();
    return {};
  }
  tree::Path& p = *static_cast<tree::Path*>(f.child);
  if (c.peek_punct('!') && p.segments.back().args_kind == tree::PathSegment::Args::None) {
    const Token* body = c.peek_token(1);
    if (body != nullptr && body->is_group() && !body->is_group(Delimiter::None)) {
      c.next_token();
      c.next_token();
      out.kind = Type::Kind::Macro;
      n.leave();
      return {};
    }
  }
  if (f.allow_plus && c.peek_punct('+')) {
    c.next_token();
    f.step = 2;
    return n.enter(Op::Bounds, f.c, nullptr, f.depth, true);
  }
  out.kind = Type::Kind::Path;
  out.path = move(p);
  n.leave();
  return {};
}

Result<tree::Type> type(Cursor& c, bool allow_plus, int depth) {
  Type out;
  Frame root;
  root.op = Op::Type;
  root.c = &c;
  root.out = &out;
  root.depth = depth;
  root.allow_plus = allow_plus;
  Nest nest;
  FX_TRY(nest.run(root));
  return out;
}

bool peek_bound_start(const Cursor& c) {
  if (c.peek_lifetime()) return true;
  const Token* t = c.peek_token();
  if (t == nullptr) return false;
  if (t->is_group(Delimiter::Parenthesis) || t->is_punct('?') || t->is_punct('~')) return true;
  if (t->is_ident("for") || t->is_ident("const") || t->is_ident("async") || t->is_ident("use")) return true;
  return peek_path_start(c);
}

// Bounds in a list, each at the list's level.
Status step_bounds(Nest& n) {
  Frame& f = n.top();
  Cursor& c = *f.c;
  if (f.step == 1) {
    if (!f.allow_plus || !c.peek_punct('+')) {
      n.leave();
      return {};
    }
    c.next_token();
  }
  if (!peek_bound_start(c)) {
    n.leave();
    return {};
  }
  f.step = 1;
  return n.enter(Op::Bound, f.c, nullptr, f.depth);
}

// One bound: a lifetime, a parenthesised bound (one level down), `use<...>`,
// or a trait path with its modifiers.
Status step_bound(Nest& n) {
  Frame& f = n.top();
  Cursor& c = *f.c;
  if (f.step == 1) {
    FX_TRY(f.inner->expect_end());
    n.leave();
    return {};
  }
  if (f.step == 2) {
    n.leave();
    return {};
  }
  if (c.peek_lifetime()) {
    skip_tokens(c, 2);
    n.leave();
    return {};
  }
  if (c.peek_group(Delimiter::Parenthesis)) {
    f.inner = arena_cursor(Cursor::inside(c.tree()));
    f.step = 1;
    return n.enter(Op::Bound, f.inner, nullptr, f.depth + 1);
  }
  // `use<'a, T>`: the precise capturing of an `impl Trait`.
  if (c.peek_ident("use")) {
    c.next_token();
    f.step = 2;
    return n.enter(Op::AngleArgs, f.c, make<Vec<tree::GenericArgument>>(), f.depth + 1);
  }
  // Modifiers: `~const`, `const`, `async`, then `?` (as in `?Sized`).
  if (c.peek_punct('~')) {
    c.next_token();
    if (!c.peek_ident("const")) return expected_error(c, "`const`");
    c.next_token();
  } else if (c.peek_ident("const")) {
    c.next_token();
  }
  if (c.peek_ident("async")) c.next_token();
  if (c.peek_punct('?')) c.next_token();
  if (c.peek_ident("for")) FX_TRY(bound_lifetimes(c));
  if (!peek_path_start(c)) return expected_error(c, "trait bound");
  f.step = 2;
  return n.enter(Op::Path, f.c, make<tree::Path>(), f.depth);
}

Status bounds(Cursor& c, int depth, bool allow_plus) {
  Frame root;
  root.op = Op::Bounds;
  root.c = &c;
  root.depth = depth;
  root.allow_plus = allow_plus;
  Nest nest;
  return nest.run(root);
}

Status bound_lifetimes(Cursor& c) {
  if (!c.peek_ident("for")) return expected_error(c, "`for`");
  c.next_token();
  FX_TRY(c.expect_punct('<'));
  while (!c.peek_punct('>')) {
    FX_TRY(lifetime(c));
    if (c.peek_punct(':')) {
      c.next_token();
      FX_TRY(lifetime_bounds(c));
    }
    Lookahead la(c);
    if (la.peek_punct(',', "`,`")) {
      c.next_token();
    } else if (!la.peek_punct('>', "`>`")) {
      return la.error();
    }
  }
  c.next_token();
  return {};
}

Status lifetime_bounds(Cursor& c) {
  while (c.peek_lifetime()) {
    FX_TRY(lifetime(c));
    if (!c.peek_punct('+')) break;
    c.next_token();
  }
  return {};
}

}  // namespace parse_internal

Result<tree::Type> parse_type(Cursor& c, bool allow_plus) { return parse_internal::type(c, allow_plus, 0); }

}  // namespace fx
