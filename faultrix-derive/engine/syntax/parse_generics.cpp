// Generic parameter lists and where clauses. Bounds, defaults and
// predicates are checked by parsing them and kept as the tokens they cover.
#include "syntax/parse.h"
#include "syntax/parse_internal.h"

namespace fx {

namespace parse_generics_detail {

using namespace parse_internal;

// A const parameter's default: a literal, `-1`, a block or a path, running
// to the `,` or `>` that ends the parameter.
Status const_default(Cursor& c) {
  if (c.eof() || c.peek_punct(',') || c.peek_punct('>')) return expected_error(c, "expression");
  while (!c.eof() && !c.peek_punct(',') && !c.peek_punct('>')) c.tree();
  return {};
}

// A generic parameter, into `param`.
Status generic_param(Cursor& c, tree::GenericParam& param) {
  const Token* begin = node_start(c);
  FX_TRY_ASSIGN(attrs, parse_outer_attributes(c));
  param.attrs = move(attrs);
  Lookahead la(c);
  if (la.peek_lifetime()) {
    param.kind = tree::GenericParam::Kind::Lifetime;
    param.apostrophe = c.next_token();
    param.ident = c.next_token();
    if (c.peek_punct(':')) {
      param.colon = c.next_token();
      param.has_colon = true;
      const Token* bounds_begin = node_start(c);
      FX_TRY(lifetime_bounds(c));
      param.bounds = node_range(bounds_begin, c);
    }
  } else if (la.peek_ident("const", "`const`")) {
    param.kind = tree::GenericParam::Kind::Const;
    param.const_token = c.next_token();
    FX_TRY_ASSIGN(ident, c.expect_ident());
    param.ident = ident;
    FX_TRY_ASSIGN(colon, c.expect_punct(':'));
    param.colon = colon;
    param.has_colon = true;
    FX_TRY_ASSIGN(ty, parse_type(c, false));
    param.const_type = make<tree::Type>(move(ty));
    if (c.peek_punct('=')) {
      param.eq = c.next_token();
      const Token* default_begin = node_start(c);
      FX_TRY(const_default(c));
      param.default_value = node_range(default_begin, c);
    }
  } else if (is_segment_ident(c.peek_token())) {
    param.kind = tree::GenericParam::Kind::Type;
    param.ident = c.next_token();
    if (c.peek_punct(':') && !c.peek_puncts("::")) {
      param.colon = c.next_token();
      param.has_colon = true;
      const Token* bounds_begin = node_start(c);
      FX_TRY(bounds(c, 0));
      param.bounds = node_range(bounds_begin, c);
    }
    if (c.peek_punct('=')) {
      param.eq = c.next_token();
      const Token* default_begin = node_start(c);
      FX_TRY(parse_type(c, true));
      param.default_value = node_range(default_begin, c);
    }
  } else {
    la.expect("identifier");
    return la.error();
  }
  param.tokens = node_range(begin, c);
  return {};
}

// A where-clause predicate: `'a: 'b + 'c`, or `for<'a> Type: Bounds`
// (the bounds may be empty).
Status predicate(Cursor& c) {
  if (c.peek_lifetime()) {
    FX_TRY(lifetime(c));
    FX_TRY(c.expect_punct(':'));
    return lifetime_bounds(c);
  }
  if (c.peek_ident("for")) FX_TRY(bound_lifetimes(c));
  FX_TRY(parse_type(c, false));
  if (c.peek_puncts("::") || !c.peek_punct(':')) return expected_error(c, "`:`");
  c.next_token();
  return bounds(c, 0);
}

// What ends a where clause: the item's body, the `;` of a unit or tuple
// struct, or the end of the input.
bool at_where_end(const Cursor& c) { return c.eof() || c.peek_group(Delimiter::Brace) || c.peek_punct(';'); }

}  // namespace parse_generics_detail

Result<tree::Generics> parse_generics(Cursor& c) {
  using namespace parse_generics_detail;
  tree::Generics generics;
  if (!c.peek_punct('<')) return generics;
  generics.lt = c.next_token();
  while (!list_ends(c, ListEnd::Angle)) {
    FX_TRY(generic_param(c, generics.params.emplace_back()));
    FX_TRY(list_separator(c, ListEnd::Angle));
  }
  generics.gt = c.next_token();
  return generics;
}

Status parse_where_clause(Cursor& c, tree::Generics& generics) {
  using namespace parse_generics_detail;
  if (!c.peek_ident("where")) return {};
  tree::WhereClause clause;
  const Token* begin = node_start(c);
  clause.where = c.next_token();
  while (!at_where_end(c)) {
    const Token* predicate_begin = node_start(c);
    FX_TRY(predicate(c));
    clause.predicates.push_back(node_range(predicate_begin, c));
    clause.trailing_comma = false;
    if (!c.peek_punct(',')) break;
    c.next_token();
    clause.trailing_comma = true;
  }
  clause.tokens = node_range(begin, c);
  generics.where_clause = move(clause);
  return {};
}

}  // namespace fx
