// Outer attributes `#[path]`, `#[path(...)]` (any delimiter) and
// `#[path = value]`. Their arguments stay tokens: what an attribute means is
// read by whoever recognises its path.
#include "base/vec.h"
#include "syntax/parse.h"
#include "syntax/parse_internal.h"

namespace fx {

namespace parse_attr_detail {

using namespace parse_internal;

// The path inside the brackets: `::`-separated identifiers, keywords
// allowed (`#[crate::x]`, `#[r#type]`).
Status attribute_path(Cursor& c) {
  if (c.peek_puncts("::")) skip_tokens(c, 2);
  FX_TRY(c.expect_ident());
  while (c.peek_puncts("::")) {
    skip_tokens(c, 2);
    FX_TRY(c.expect_ident());
  }
  return {};
}

bool is_delimited(const Token* t) { return t != nullptr && t->is_group() && !t->is_group(Delimiter::None); }

Result<tree::Attribute> attribute(Cursor& c) {
  tree::Attribute attr;
  attr.pound = c.next_token();
  attr.bracket = c.next_token();
  Cursor inner = Cursor::inside(attr.bracket);
  const Token* path_begin = node_start(inner);
  FX_TRY(attribute_path(inner));
  attr.path = node_range(path_begin, inner);
  if (inner.eof()) {
    attr.style = tree::Attribute::Style::Path;
    return attr;
  }
  if (is_delimited(inner.peek_token())) {
    attr.style = tree::Attribute::Style::List;
    attr.list = inner.next_token();
    FX_TRY(inner.expect_end());
    return attr;
  }
  if (inner.peek_punct('=')) {
    attr.style = tree::Attribute::Style::NameValue;
    attr.eq = inner.next_token();
    if (inner.eof()) return expected_error(inner, "expression");
    const Token* value_begin = node_start(inner);
    while (inner.tree() != nullptr) {
    }
    attr.value = node_range(value_begin, inner);
    return attr;
  }
  return Diagnostic::at(inner.span(), "unexpected token");
}

}  // namespace parse_attr_detail

Result<Vec<tree::Attribute>> parse_outer_attributes(Cursor& c) {
  Vec<tree::Attribute> attrs;
  while (c.peek_punct('#')) {
    // `#!` (an inner attribute) or a `#` without brackets is not an outer
    // attribute: leave it for the caller to reject. The bracket must follow
    // the `#` directly so the attribute's tokens form one run.
    const Token* pound = c.peek_token();
    const Token* bracket = c.peek_token(1);
    if (bracket == nullptr || !bracket->is_group(Delimiter::Bracket) || bracket != pound + 1) break;
    FX_TRY_ASSIGN(attr, parse_attr_detail::attribute(c));
    attrs.emplace_back(move(attr));
  }
  return attrs;
}

}  // namespace fx
