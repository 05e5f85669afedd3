// Derive inputs whole: attributes, visibility, name, generics, and the body
// of a struct (named, tuple or unit), an enum (variants with optional
// discriminants) or a union.
#include "base/str.h"
#include "base/vec.h"
#include "syntax/parse.h"
#include "syntax/parse_internal.h"

namespace fx {

namespace parse_item_detail {

using namespace parse_internal;
using tree::DeriveInput;
using tree::Fields;

// `pub(crate)`, `pub(self)`, `pub(super)` or `pub(in path)`: the group after
// `pub` restricts it. Any other group there is a tuple field's type, as in
// `pub (u8, u8)`.
bool is_restriction(const Token* group) {
  Cursor inner = Cursor::inside(group);
  if (inner.peek_ident("in")) {
    inner.next_token();
    return parse_expr_path(inner).ok() && inner.eof();
  }
  if (inner.peek_ident("crate") || inner.peek_ident("self") || inner.peek_ident("super")) {
    inner.next_token();
    return inner.eof();
  }
  return false;
}

// `pub` and its restriction, at the cursor's position.
bool plain_visibility(Cursor& c) {
  if (!c.peek_ident("pub")) return false;
  c.next_token();
  if (c.peek_group(Delimiter::Parenthesis) && is_restriction(c.pos())) c.tree();
  return true;
}

// The visibility, or an empty range. A `$vis` substitution arrives as an
// invisible group holding a visibility or nothing; it is taken whole.
TokenRange visibility(Cursor& c) {
  const Token* at = c.pos();
  if (at != c.end() && at->is_group(Delimiter::None)) {
    Cursor inner = Cursor::inside(at);
    if (inner.eof() || (plain_visibility(inner) && inner.eof())) {
      c.tree();
      return TokenRange{at, at->next()};
    }
  }
  const Token* begin = node_start(c);
  if (!plain_visibility(c)) return TokenRange{c.pos(), c.pos()};
  return node_range(begin, c);
}

// A field of a `{...}` list (named) or of a `(...)` list, into `out`.
Status field(Cursor& c, bool named, tree::Field& out) {
  const Token* begin = node_start(c);
  FX_TRY_ASSIGN(attrs, parse_outer_attributes(c));
  out.attrs = move(attrs);
  out.vis = visibility(c);
  if (named) {
    FX_TRY_ASSIGN(ident, c.expect_ident());
    out.ident = ident;
    FX_TRY(c.expect_punct(':'));
  }
  FX_TRY_ASSIGN(ty, parse_type(c, true));
  out.ty = move(ty);
  out.tokens = node_range(begin, c);
  return {};
}

// The fields inside a `{...}` or `(...)` group, comma separated, with an
// optional trailing comma, into `out`.
Status fields_in(const Token* group, Fields::Style style, Fields& out) {
  out.style = style;
  out.group = group;
  Cursor c = Cursor::inside(group);
  while (!list_ends(c, ListEnd::Group)) {
    FX_TRY(field(c, style == Fields::Style::Named, out.fields.emplace_back()));
    FX_TRY(list_separator(c, ListEnd::Group));
  }
  return {};
}

// `= expr` after a variant: the expression's tokens up to the `,` that
// ends the variant. Commas inside groups belong to the expression, and so
// do the ones inside generic arguments, which an expression has outside
// any group: `f::<A, B>()`, `<T as Tr<A, B>>::X`, `x as Alias<A, B>`.
// Those arguments are parsed, so their `<` and `>` are told apart from
// comparisons and shifts.
Result<TokenRange> discriminant(Cursor& c) {
  c.next_token();
  if (c.eof() || c.peek_punct(',')) return expected_error(c, "expression");
  const Token* begin = node_start(c);
  // Whether the last thing read ends an operand, after which `<` compares.
  bool after_operand = false;
  while (!c.eof() && !c.peek_punct(',')) {
    if (peek_turbofish(c)) {
      skip_tokens(c, 2);
      FX_TRY(angle_args(c, 1));
      after_operand = true;
    } else if (c.peek_punct('<') && !after_operand) {
      tree::Type qualified;
      FX_TRY(qualified_path(c, PathStyle::Expr, 0, qualified));
      after_operand = true;
    } else if (c.peek_ident("as")) {
      c.next_token();
      FX_TRY(parse_type(c, false));
      after_operand = true;
    } else {
      const Token* t = c.tree();
      // `<<` after an operand is one operator, the left shift: its second
      // `<` must not be taken for the start of a qualified path.
      if (t->is_punct('<') && t->joint() && c.peek_punct('<')) c.next_token();
      // A postfix `?` leaves an operand; any other operator starts one.
      after_operand = !t->is_punct() || t->is_punct('?');
    }
  }
  return node_range(begin, c);
}

Status variant(Cursor& c, tree::Variant& out) {
  const Token* begin = node_start(c);
  FX_TRY_ASSIGN(attrs, parse_outer_attributes(c));
  out.attrs = move(attrs);
  // rustc rejects a visibility on a variant only after expansion, so a
  // derive can meet one; it means nothing here.
  visibility(c);
  FX_TRY_ASSIGN(ident, c.expect_ident());
  out.ident = ident;
  if (c.peek_group(Delimiter::Brace)) {
    FX_TRY(fields_in(c.tree(), Fields::Style::Named, out.fields));
  } else if (c.peek_group(Delimiter::Parenthesis)) {
    FX_TRY(fields_in(c.tree(), Fields::Style::Unnamed, out.fields));
  }
  if (c.peek_punct('=')) {
    FX_TRY_ASSIGN(expr, discriminant(c));
    out.discriminant = expr;
  }
  out.tokens = node_range(begin, c);
  return {};
}

Status variants_in(const Token* group, Vec<tree::Variant>& out) {
  Cursor c = Cursor::inside(group);
  while (!list_ends(c, ListEnd::Group)) {
    FX_TRY(variant(c, out.emplace_back()));
    FX_TRY(list_separator(c, ListEnd::Group));
  }
  return {};
}

// After `struct Name<...>`: `where ... { }`, `where ... ;`, `{ }`, `;`, or
// `( ) where ... ;`.
Status struct_body(Cursor& c, DeriveInput& item) {
  Lookahead la(c);
  if (la.peek_ident("where", "`where`")) {
    FX_TRY(parse_where_clause(c, item.generics));
    Lookahead body(c);
    if (c.peek_group(Delimiter::Brace)) return fields_in(c.tree(), Fields::Style::Named, item.fields);
    body.expect("curly braces");
    if (body.peek_punct(';', "`;`")) {
      c.next_token();
      return {};
    }
    return body.error();
  }
  if (c.peek_group(Delimiter::Parenthesis)) {
    FX_TRY(fields_in(c.tree(), Fields::Style::Unnamed, item.fields));
    FX_TRY(parse_where_clause(c, item.generics));
    FX_TRY(c.expect_punct(';'));
    return {};
  }
  la.expect("parentheses");
  if (c.peek_group(Delimiter::Brace)) return fields_in(c.tree(), Fields::Style::Named, item.fields);
  la.expect("curly braces");
  if (la.peek_punct(';', "`;`")) {
    c.next_token();
    return {};
  }
  return la.error();
}

Status enum_body(Cursor& c, DeriveInput& item) {
  FX_TRY(parse_where_clause(c, item.generics));
  FX_TRY_ASSIGN(group, c.expect_group(Delimiter::Brace));
  return variants_in(group, item.variants);
}

Status union_body(Cursor& c, DeriveInput& item) {
  FX_TRY(parse_where_clause(c, item.generics));
  FX_TRY_ASSIGN(group, c.expect_group(Delimiter::Brace));
  return fields_in(group, Fields::Style::Named, item.fields);
}

// Everything before the body: attributes, visibility, the keyword, the
// name and the generics (a where clause is read with the body).
Status item_head(Cursor& c, DeriveInput& item) {
  FX_TRY_ASSIGN(attrs, parse_outer_attributes(c));
  item.attrs = move(attrs);
  item.vis = visibility(c);
  Lookahead la(c);
  if (la.peek_ident("struct", "`struct`")) {
    item.kind = DeriveInput::Kind::Struct;
  } else if (la.peek_ident("enum", "`enum`")) {
    item.kind = DeriveInput::Kind::Enum;
  } else if (la.peek_ident("union", "`union`")) {
    item.kind = DeriveInput::Kind::Union;
  } else {
    return la.error();
  }
  item.keyword = c.next_token();
  FX_TRY_ASSIGN(ident, c.expect_ident());
  item.ident = ident;
  FX_TRY_ASSIGN(generics, parse_generics(c));
  item.generics = move(generics);
  return {};
}

}  // namespace parse_item_detail

Result<tree::DeriveInput> parse_derive_input(const TokenStream& input) {
  using namespace parse_item_detail;
  Cursor c = Cursor::over(input);
  const Token* begin = node_start(c);
  DeriveInput item;
  FX_TRY(item_head(c, item));
  switch (item.kind) {
    case DeriveInput::Kind::Struct: FX_TRY(struct_body(c, item)); break;
    case DeriveInput::Kind::Enum: FX_TRY(enum_body(c, item)); break;
    case DeriveInput::Kind::Union: FX_TRY(union_body(c, item)); break;
  }
  FX_TRY(c.expect_end());
  item.tokens = node_range(begin, c);
  return item;
}

Result<tree::DeriveInput> parse_derive_head(const TokenStream& input) {
  using namespace parse_item_detail;
  Cursor c = Cursor::over(input);
  const Token* begin = node_start(c);
  DeriveInput item;
  FX_TRY(item_head(c, item));
  // A tuple struct's where clause follows its fields; every other where
  // clause comes before the body.
  if (item.kind == DeriveInput::Kind::Struct && c.peek_group(Delimiter::Parenthesis)) c.tree();
  FX_TRY(parse_where_clause(c, item.generics));
  item.tokens = node_range(begin, c);
  return item;
}

}  // namespace fx
