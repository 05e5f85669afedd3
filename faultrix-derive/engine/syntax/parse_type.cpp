// Types and trait bounds: every type form of the language, parsed into the
// structure tree.h keeps (paths, references, element types) and checked
// where only its tokens are kept (trait objects, fn pointers, bounds).
#include "syntax/parse.h"
#include "syntax/parse_internal.h"
#include "syntax/parse_state.h"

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

// `+` after the first bound of a bare trait object, where `+` is allowed.
bool peek_more_bounds(const Frame& f) { return f.allow_plus && f.c->peek_punct('+'); }

}  // namespace parse_type_detail

using namespace parse_type_detail;

// A type. An empty invisible group (an empty `$vis` substitution) stands
// for nothing; a type that arrived in an invisible group is a GroupType.
// Every other form is chosen by its first token and fills this type at this
// level; TypeEnd then records the tokens it covers.
template <>
Status step<State::Type>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kType);
  Cursor& c = *f.c;
  while (c.pos() != c.end() && c.pos()->is_group(Delimiter::None) && c.pos()->len == 0) c.tree();
  if (c.pos() != c.end() && c.pos()->is_group(Delimiter::None)) return n.go(kGroupType, f, out);
  const Token* t = c.peek_token();
  if (t == nullptr) return expected_error(c, "type");
  Frame end = f;
  end.begin = node_start(c);
  n.then(kTypeEnd, end, out);
  if (t->is_group(Delimiter::Parenthesis)) return n.go(kParenOrTuple, f, out);
  if (t->is_group(Delimiter::Bracket)) return n.go(kSliceOrArray, f, out);
  if (t->is_punct('&')) return n.go(kReference, f, out);
  if (t->is_punct('*')) return n.go(kPointer, f, out);
  if (t->is_punct('!') || t->is_ident("_")) {
    c.next_token();
    out.kind = t->is_punct('!') ? Type::Kind::Never : Type::Kind::Infer;
    return {};
  }
  if (t->is_punct('<')) return n.go(kQualifiedPath, f, out);
  if (t->is_ident("dyn") || t->is_ident("impl")) return n.go(kBounded, f, out);
  if (t->is_ident("for")) return n.go(kHigherRanked, f, out);
  if (peek_fn_start(c)) return n.go(kBareFn, f, out);
  if (peek_path_start(c)) return n.go(kPathType, f, out);
  return expected_error(c, "type");
}

template <>
Status step<State::TypeEnd>(Nest&, const Frame& f) {
  Type& out = f.out.get(kTypeEnd);
  out.tokens = node_range(f.begin, *f.c);
  return {};
}

// A type that arrived in an invisible group stays one opaque unit; its
// contents must still be a type, a level down.
template <>
Status step<State::GroupType>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kGroupType);
  Frame g = f;
  g.begin = f.c->tree();
  g.inner = arena_cursor(Cursor::inside(g.begin));
  n.then(kGroupTypeEnd, g, out);
  return nested_type(n, g.inner, f.depth + 1, out.elem, true);
}

template <>
Status step<State::GroupTypeEnd>(Nest&, const Frame& f) {
  Type& out = f.out.get(kGroupTypeEnd);
  FX_TRY(f.inner->expect_end());
  out.kind = Type::Kind::Group;
  out.tokens = TokenRange{f.begin, f.begin->next()};
  return {};
}

// `( ... )`: the unit type, a parenthesised type, or a tuple. The elements
// are a level down.
template <>
Status step<State::ParenOrTuple>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kParenOrTuple);
  Frame g = inside_group(f);
  if (list_ends(*g.inner, ListEnd::Group)) {
    out.kind = Type::Kind::Tuple;
    return {};
  }
  n.then(kParenOrTupleFirst, g, out);
  return nested_type(n, g.inner, f.depth + 1, out.elem, true);
}

// After the first type: `(T)` is that type in parentheses; with a comma
// after it, `(T,)` included, the type is a tuple.
template <>
Status step<State::ParenOrTupleFirst>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kParenOrTupleFirst);
  if (list_ends(*f.inner, ListEnd::Group)) {
    out.kind = Type::Kind::Paren;
    return {};
  }
  FX_TRY(list_separator(*f.inner, ListEnd::Group));
  out.kind = Type::Kind::Tuple;
  out.elems.push_back(out.elem);
  out.elem = nullptr;
  return n.go(kTupleElems, f, out);
}

// Before a further element of a tuple.
template <>
Status step<State::TupleElems>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kTupleElems);
  if (list_ends(*f.inner, ListEnd::Group)) return {};
  Type*& elem = out.elems.emplace_back();
  n.then(kTupleSeparator, f, out);
  return nested_type(n, f.inner, f.depth + 1, elem, true);
}

template <>
Status step<State::TupleSeparator>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kTupleSeparator);
  FX_TRY(list_separator(*f.inner, ListEnd::Group));
  return n.go(kTupleElems, f, out);
}

// `[T]` or `[T; N]`, the element a level down.
template <>
Status step<State::SliceOrArray>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kSliceOrArray);
  Frame g = inside_group(f);
  n.then(kSliceOrArrayEnd, g, out);
  return nested_type(n, g.inner, f.depth + 1, out.elem, true);
}

// After the element: `; N` makes an array. The length stays tokens (it is
// an expression).
template <>
Status step<State::SliceOrArrayEnd>(Nest&, const Frame& f) {
  Type& out = f.out.get(kSliceOrArrayEnd);
  Cursor& inner = *f.inner;
  out.kind = Type::Kind::Slice;
  if (!inner.eof()) {
    FX_TRY(inner.expect_punct(';'));
    if (inner.eof()) return expected_error(inner, "expression");
    while (inner.tree() != nullptr) {
    }
    out.kind = Type::Kind::Array;
  }
  return {};
}

// `&'a mut T`, the element a level down.
template <>
Status step<State::Reference>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kReference);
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
  return nested_type(n, f.c, f.depth + 1, out.elem, false);
}

// `*const T` or `*mut T`, the element a level down.
template <>
Status step<State::Pointer>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kPointer);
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
  return nested_type(n, f.c, f.depth + 1, out.elem, false);
}

// `dyn A + 'a` or `impl A + B`, the cursor at the keyword. The bounds are
// part of the type, at its level.
template <>
Status step<State::Bounded>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kBounded);
  Cursor& c = *f.c;
  out.kind = c.next_token()->is_ident("dyn") ? Type::Kind::TraitObject : Type::Kind::ImplTrait;
  if (!peek_bound_start(c)) return expected_error(c, "trait bound");
  return n.enter(kBounds, f.c, f.depth, nothing(), f.allow_plus);
}

// `for<'a> fn(&'a u8)`, or the bare trait object `for<'a> Fn(&'a u8) + Send`
// whose first bound is the path after `for<...>`.
template <>
Status step<State::HigherRanked>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kHigherRanked);
  Cursor& c = *f.c;
  FX_TRY(bound_lifetimes(c));
  if (peek_fn_start(c)) return n.go(kBareFn, f, out);
  if (!peek_path_start(c)) return expected_error(c, "`fn` or trait bound");
  out.kind = Type::Kind::TraitObject;
  n.then(kHigherRankedEnd, f, out);
  return n.enter(kPath, f.c, f.depth, *make<tree::Path>());
}

template <>
Status step<State::HigherRankedEnd>(Nest& n, const Frame& f) {
  if (!peek_more_bounds(f)) return {};
  f.c->next_token();
  return n.enter(kBounds, f.c, f.depth, nothing(), true);
}

// `unsafe extern "C" fn(x: u8, ...) -> u8`, the cursor after any `for<...>`.
// The arguments and the return type are a level down.
template <>
Status step<State::BareFn>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kBareFn);
  Cursor& c = *f.c;
  if (c.peek_ident("unsafe")) c.next_token();
  if (c.peek_ident("extern")) {
    c.next_token();
    if (c.peek_literal()) c.next_token();
  }
  if (!c.peek_ident("fn")) return expected_error(c, "`fn`");
  c.next_token();
  FX_TRY_ASSIGN(group, c.expect_group(Delimiter::Parenthesis));
  out.kind = Type::Kind::BareFn;
  Frame args = f;
  args.inner = arena_cursor(Cursor::inside(group));
  args.depth = f.depth + 1;
  return n.go(kBareFnArgs, args, out);
}

// Before an argument: its attributes, an optional `name:`, and its type,
// or the C variadic `...`, which comes last.
template <>
Status step<State::BareFnArgs>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kBareFnArgs);
  Cursor& at = *f.inner;
  if (list_ends(at, ListEnd::Group)) return n.go(kReturnType, f, nothing());
  FX_TRY(parse_outer_attributes(at));
  if (peek_arg_name(at)) {
    at.next_token();
    at.next_token();
  }
  if (peek_variadic(at)) {
    skip_tokens(at, 3);
    FX_TRY(list_separator(at, ListEnd::Group));
    FX_TRY(at.expect_end());
    return n.go(kReturnType, f, nothing());
  }
  n.then(kBareFnSeparator, f, out);
  return n.enter(kType, f.inner, f.depth, *make<Type>());
}

template <>
Status step<State::BareFnSeparator>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kBareFnSeparator);
  FX_TRY(list_separator(*f.inner, ListEnd::Group));
  return n.go(kBareFnArgs, f, out);
}

// A path type, or what a path can start: a macro type `m!(...)`, or a bare
// trait object `A + B` where `+` is allowed.
template <>
Status step<State::PathType>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kPathType);
  n.then(kPathTypeEnd, f, out);
  return n.enter(kPath, f.c, f.depth, out.path);
}

// After the path: a macro's `!` and body, or the further bounds of a bare
// trait object. Only a path type keeps its path.
template <>
Status step<State::PathTypeEnd>(Nest& n, const Frame& f) {
  Type& out = f.out.get(kPathTypeEnd);
  Cursor& c = *f.c;
  if (c.peek_punct('!') && out.path.segments.back().args_kind == tree::PathSegment::Args::None) {
    const Token* body = c.peek_token(1);
    if (body != nullptr && body->is_group() && !body->is_group(Delimiter::None)) {
      c.next_token();
      c.next_token();
      out.kind = Type::Kind::Macro;
      out.path = tree::Path();
      return {};
    }
  }
  if (peek_more_bounds(f)) {
    c.next_token();
    out.kind = Type::Kind::TraitObject;
    out.path = tree::Path();
    return n.enter(kBounds, f.c, f.depth, nothing(), true);
  }
  out.kind = Type::Kind::Path;
  return {};
}

Result<tree::Type> type(Cursor& c, bool allow_plus, int depth) {
  Type out;
  FX_TRY(run_nested(kType, c, depth, out, allow_plus));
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
template <>
Status step<State::Bounds>(Nest& n, const Frame& f) {
  if (!peek_bound_start(*f.c)) return {};
  n.then(kBoundsSeparator, f, nothing());
  return n.enter(kBound, f.c, f.depth, nothing());
}

// After a bound: `+` and the next, where more than one is allowed.
template <>
Status step<State::BoundsSeparator>(Nest& n, const Frame& f) {
  if (!f.allow_plus || !f.c->peek_punct('+')) return {};
  f.c->next_token();
  return n.go(kBounds, f, nothing());
}

// One bound: a lifetime, a parenthesised bound (one level down), `use<...>`,
// or a trait path with its modifiers.
template <>
Status step<State::Bound>(Nest& n, const Frame& f) {
  Cursor& c = *f.c;
  if (c.peek_lifetime()) {
    skip_tokens(c, 2);
    return {};
  }
  if (c.peek_group(Delimiter::Parenthesis)) {
    Frame g = inside_group(f);
    n.then(kParenBoundEnd, g, nothing());
    return n.enter(kBound, g.inner, f.depth + 1, nothing());
  }
  // `use<'a, T>`: the precise capturing of an `impl Trait`.
  if (c.peek_ident("use")) {
    c.next_token();
    return n.enter(kAngleArgs, f.c, f.depth + 1, *make<Vec<tree::GenericArgument>>());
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
  return n.enter(kPath, f.c, f.depth, *make<tree::Path>());
}

template <>
Status step<State::ParenBoundEnd>(Nest&, const Frame& f) {
  return f.inner->expect_end();
}

Status bounds(Cursor& c, int depth, bool allow_plus) {
  return run_nested(kBounds, c, depth, nothing(), allow_plus);
}

Status bound_lifetimes(Cursor& c) {
  if (!c.peek_ident("for")) return expected_error(c, "`for`");
  c.next_token();
  FX_TRY(c.expect_punct('<'));
  while (!list_ends(c, ListEnd::Angle)) {
    FX_TRY(lifetime(c));
    if (c.peek_punct(':')) {
      c.next_token();
      FX_TRY(lifetime_bounds(c));
    }
    FX_TRY(list_separator(c, ListEnd::Angle));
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
