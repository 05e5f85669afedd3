// Types and trait bounds: every type form of the language, parsed into the
// structure tree.h keeps (paths, references, element types) and checked
// where only its tokens are kept (trait objects, fn pointers, bounds).
#include "syntax/parse.h"
#include "syntax/parse_internal.h"

namespace fx {
namespace parse_internal {

namespace parse_type_detail {

using tree::Type;

Type make(Type::Kind kind) {
  Type t;
  t.kind = kind;
  return t;
}

// `( ... )`: the unit type, a parenthesised type, or a tuple (`(T,)` is a
// one-element tuple).
Result<Type> paren_or_tuple(Cursor& c, int depth) {
  Cursor inner = Cursor::inside(c.tree());
  if (inner.eof()) return make(Type::Kind::Tuple);
  FX_TRY_ASSIGN(first, type(inner, true, depth + 1));
  if (inner.eof()) {
    Type out = make(Type::Kind::Paren);
    out.elem = fx::make<Type>(move(first));
    return out;
  }
  FX_TRY(inner.expect_punct(','));
  Type out = make(Type::Kind::Tuple);
  out.elems.push_back(move(first));
  auto elem = [&out, depth](Cursor& at) -> Status {
    FX_TRY_ASSIGN(t, type(at, true, depth + 1));
    out.elems.push_back(move(t));
    return {};
  };
  FX_TRY(parse_terminated(inner, elem));
  return out;
}

// `[T]` or `[T; N]`; the length stays tokens (it is an expression).
Result<Type> slice_or_array(Cursor& c, int depth) {
  Cursor inner = Cursor::inside(c.tree());
  FX_TRY_ASSIGN(elem, type(inner, true, depth + 1));
  Type out = make(Type::Kind::Slice);
  if (!inner.eof()) {
    FX_TRY(inner.expect_punct(';'));
    if (inner.eof()) return expected_error(inner, "expression");
    while (inner.tree() != nullptr) {
    }
    out.kind = Type::Kind::Array;
  }
  out.elem = fx::make<Type>(move(elem));
  return out;
}

Result<Type> reference(Cursor& c, int depth) {
  c.next_token();
  Type out = make(Type::Kind::Reference);
  if (c.peek_lifetime()) {
    FX_TRY_ASSIGN(name, lifetime(c));
    out.lifetime = name;
  }
  if (c.peek_ident("mut")) {
    c.next_token();
    out.mutable_ = true;
  }
  // `&A + B` is ambiguous in Rust; a `+` after the element ends the type.
  FX_TRY_ASSIGN(elem, type(c, false, depth + 1));
  out.elem = fx::make<Type>(move(elem));
  return out;
}

Result<Type> pointer(Cursor& c, int depth) {
  c.next_token();
  Type out = make(Type::Kind::Ptr);
  Lookahead la(c);
  if (la.peek_ident("mut", "`mut`")) {
    out.mutable_ = true;
  } else if (!la.peek_ident("const", "`const`")) {
    return la.error();
  }
  c.next_token();
  FX_TRY_ASSIGN(elem, type(c, false, depth + 1));
  out.elem = fx::make<Type>(move(elem));
  return out;
}

// `dyn A + 'a` or `impl A + B`: the cursor at the keyword.
Result<Type> bounded(Cursor& c, Type::Kind kind, bool allow_plus, int depth) {
  c.next_token();
  if (!peek_bound_start(c)) return expected_error(c, "trait bound");
  FX_TRY(bounds(c, depth, allow_plus));
  return make(kind);
}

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

// `unsafe extern "C" fn(x: u8, ...) -> u8`, the cursor after any `for<...>`.
Result<Type> bare_fn(Cursor& c, int depth) {
  if (c.peek_ident("unsafe")) c.next_token();
  if (c.peek_ident("extern")) {
    c.next_token();
    if (c.peek_literal()) c.next_token();
  }
  if (!c.peek_ident("fn")) return expected_error(c, "`fn`");
  c.next_token();
  FX_TRY_ASSIGN(group, c.expect_group(Delimiter::Parenthesis));
  Cursor inner = Cursor::inside(group);
  auto input = [depth](Cursor& at) -> Status {
    FX_TRY(parse_outer_attributes(at));
    if (peek_arg_name(at)) {
      at.next_token();
      at.next_token();
    }
    if (peek_variadic(at)) {
      // C variadics come last, optionally followed by a comma.
      skip_tokens(at, 3);
      if (!at.eof()) FX_TRY(at.expect_punct(','));
      return at.expect_end();
    }
    FX_TRY(type(at, true, depth + 1));
    return {};
  };
  FX_TRY(parse_terminated(inner, input));
  if (c.peek_puncts("->")) {
    skip_tokens(c, 2);
    FX_TRY(type(c, false, depth + 1));
  }
  return make(Type::Kind::BareFn);
}

bool peek_fn_start(const Cursor& c) {
  return c.peek_ident("fn") || c.peek_ident("unsafe") || c.peek_ident("extern");
}

// `for<'a> fn(&'a u8)` or the bare trait object `for<'a> Fn(&'a u8) + Send`.
Result<Type> higher_ranked(Cursor& c, bool allow_plus, int depth) {
  FX_TRY(bound_lifetimes(c));
  if (peek_fn_start(c)) return bare_fn(c, depth);
  if (!peek_path_start(c)) return expected_error(c, "`fn` or trait bound");
  FX_TRY(path(c, PathStyle::Type, depth));
  if (allow_plus && c.peek_punct('+')) {
    c.next_token();
    FX_TRY(bounds(c, depth, true));
  }
  return make(Type::Kind::TraitObject);
}

// A path type, or what a path can start: a macro type `m!(...)`, or a bare
// trait object `A + B` where `+` is allowed.
Result<Type> path_type(Cursor& c, bool allow_plus, int depth) {
  FX_TRY_ASSIGN(p, path(c, PathStyle::Type, depth));
  if (c.peek_punct('!') && p.segments.back().args_kind == tree::PathSegment::Args::None) {
    const Token* body = c.peek_token(1);
    if (body != nullptr && body->is_group() && !body->is_group(Delimiter::None)) {
      c.next_token();
      c.next_token();
      return make(Type::Kind::Macro);
    }
  }
  if (allow_plus && c.peek_punct('+')) {
    c.next_token();
    FX_TRY(bounds(c, depth, true));
    return make(Type::Kind::TraitObject);
  }
  Type out = make(Type::Kind::Path);
  out.path = move(p);
  return out;
}

// A type that did not start with an invisible group.
Result<Type> type_body(Cursor& c, bool allow_plus, int depth) {
  const Token* t = c.peek_token();
  if (t == nullptr) return expected_error(c, "type");
  if (t->is_group(Delimiter::Parenthesis)) return paren_or_tuple(c, depth);
  if (t->is_group(Delimiter::Bracket)) return slice_or_array(c, depth);
  if (t->is_punct('&')) return reference(c, depth);
  if (t->is_punct('*')) return pointer(c, depth);
  if (t->is_punct('!')) {
    c.next_token();
    return make(Type::Kind::Never);
  }
  if (t->is_ident("_") || t->is_punct('_')) {
    c.next_token();
    return make(Type::Kind::Infer);
  }
  if (t->is_punct('<')) {
    Type out = make(Type::Kind::Path);
    FX_TRY(qualified_path(c, PathStyle::Type, depth, out));
    return out;
  }
  if (t->is_ident("dyn")) return bounded(c, Type::Kind::TraitObject, allow_plus, depth);
  if (t->is_ident("impl")) return bounded(c, Type::Kind::ImplTrait, allow_plus, depth);
  if (t->is_ident("for")) return higher_ranked(c, allow_plus, depth);
  if (peek_fn_start(c)) return bare_fn(c, depth);
  if (peek_path_start(c)) return path_type(c, allow_plus, depth);
  return expected_error(c, "type");
}

// A type that arrived in an invisible group stays one opaque unit; its
// contents must still be a type.
Result<Type> group_type(Cursor& c, int depth) {
  const Token* group = c.tree();
  Cursor inner = Cursor::inside(group);
  FX_TRY_ASSIGN(elem, type(inner, true, depth + 1));
  FX_TRY(inner.expect_end());
  Type out = make(Type::Kind::Group);
  out.elem = fx::make<Type>(move(elem));
  out.tokens = TokenRange{group, group->next()};
  return out;
}

}  // namespace parse_type_detail

Result<tree::Type> type(Cursor& c, bool allow_plus, int depth) {
  if (depth >= kMaxDepth) return too_deep(c);
  // An empty invisible group (an empty `$vis` substitution) stands for
  // nothing.
  while (c.pos() != c.end() && c.pos()->is_group(Delimiter::None) && c.pos()->len == 0) c.tree();
  if (c.pos() != c.end() && c.pos()->is_group(Delimiter::None))
    return parse_type_detail::group_type(c, depth);
  const Token* begin = node_start(c);
  FX_TRY_ASSIGN(out, parse_type_detail::type_body(c, allow_plus, depth));
  out.tokens = node_range(begin, c);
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

Status bound(Cursor& c, int depth) {
  if (depth >= kMaxDepth) return too_deep(c);
  if (c.peek_lifetime()) {
    skip_tokens(c, 2);
    return {};
  }
  if (c.peek_group(Delimiter::Parenthesis)) {
    Cursor inner = Cursor::inside(c.tree());
    FX_TRY(bound(inner, depth + 1));
    return inner.expect_end();
  }
  // `use<'a, T>`: the precise capturing of an `impl Trait`.
  if (c.peek_ident("use")) {
    c.next_token();
    FX_TRY(angle_args(c, depth));
    return {};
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
  FX_TRY(path(c, PathStyle::Type, depth));
  return {};
}

Status bounds(Cursor& c, int depth, bool allow_plus) {
  while (peek_bound_start(c)) {
    FX_TRY(bound(c, depth + 1));
    if (!allow_plus || !c.peek_punct('+')) break;
    c.next_token();
  }
  return {};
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
