// The expansion driver: model, validation, then the generator for a struct
// or an enum; the first diagnostic switches to the fallback output. Also the
// two small things every generator shares: the impl's type name and the
// runtime crate's private module name.
#include "derive/expand.h"

#include "derive/fallback.h"
#include "tokens/str.h"

namespace fx {

const char* const kPrivate = "__private21";

TokenStream derive(const tree::DeriveInput& item) {
  Result<TokenStream> expanded = try_expand(item);
  if (expanded.ok()) return move(expanded.value());
  return fallback::expand(item, expanded.take_error());
}

Result<TokenStream> try_expand(const tree::DeriveInput& item) {
  FX_TRY_ASSIGN(input, Input::from_parsed(item));
  FX_TRY(input.validate());
  if (input.kind == Input::Kind::Struct) return impl_struct(*input.struct_);
  return impl_enum(*input.enum_);
}

void call_site_ident(const Token& ident, TokenStream& out) {
  // The user's location (so errors point at their type name), but names
  // resolved as if written at the derive's call site.
  out.ident(ident.text, resolved_at(ident.span, Span::call_site()));
}

TokenStream call_site_ident(const Token& ident) {
  TokenStream out;
  call_site_ident(ident, out);
  return out;
}

void private_token(TokenStream& out) { out.ident(kPrivate, Span::call_site()); }

TokenStream private_token() {
  TokenStream out;
  private_token(out);
  return out;
}

}  // namespace fx
