// The expansion driver: model, validation, then the generator for a struct
// or an enum; the first diagnostic switches to the fallback output. Also
// what every generated impl shares: the impl headers and the type's name.
#include "derive/expand.h"

#include "base/str.h"
#include "derive/fallback.h"
#include "derive/generics.h"
#include "tokens/quote.h"

namespace fx {

TokenStream derive(const tree::DeriveInput& item, const Diagnostic* refused) {
  // The root comes first: the fallback's impls name the runtime too, and
  // with a root the item cannot name, they would add errors of their own.
  Result<Opt<TokenStream>> root = crate_root_attribute(item.attrs);
  if (!root.ok()) return fallback::expand(item, root.take_error());
  CrateRootScope scope(root.value() ? &*root.value() : nullptr);
  if (refused != nullptr) return fallback::expand(item, *refused);
  Result<TokenStream> expanded = try_expand(item);
  if (expanded.ok()) return move(expanded.value());
  return fallback::expand(item, expanded.take_error());
}

Result<TokenStream> try_expand(const tree::DeriveInput& item) {
  // The model is read where it was built: it is large to move.
  Result<Input> model = Input::from_parsed(item);
  if (!model.ok()) return model.take_error();
  const Input& input = model.value();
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

ImplHeader impl_header(const tree::Generics& generics, const Token& ident) {
  ImplHeader out;
  out.split = split_for_impl(generics);
  out.ty = call_site_ident(ident);
  return out;
}

void error_impl(const ImplHeader& header, const TokenStream& where_clause, const TokenStream& body,
                TokenStream& out) {
  static constinit const LazyTemplate impl(R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics #krate::#private::Error for #ty #ty_generics #where_clause {
      #body
    }
  )");
  TokenStream krate = crate_root();
  TokenStream priv = private_token();
  impl.expand_into(out, {{"impl_generics", header.split.impl_generics},
                         {"krate", krate},
                         {"private", priv},
                         {"ty", header.ty},
                         {"ty_generics", header.split.ty_generics},
                         {"where_clause", where_clause},
                         {"body", body}});
}

void display_impl(const ImplHeader& header, const TokenStream& where_clause, const TokenStream& fmt_attrs,
                  const TokenStream& fmt_body, TokenStream& out) {
  static constinit const LazyTemplate impl(R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics ::core::fmt::Display for #ty #ty_generics #where_clause {
      #fmt_attrs
      fn fmt(&self, #formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #fmt_body
      }
    }
  )");
  impl.expand_into(out, {{"impl_generics", header.split.impl_generics},
                         {"ty", header.ty},
                         {"ty_generics", header.split.ty_generics},
                         {"where_clause", where_clause},
                         {"fmt_attrs", fmt_attrs},
                         {"formatter", formatter_ident()},
                         {"fmt_body", fmt_body}});
}

void derived_error_impl(const tree::Generics& generics, const ImplHeader& header,
                        InferredBounds& error_bounds, const TokenStream& methods, TokenStream& out) {
  if (generics.has_type_params()) {
    TokenStream self_ty;
    self_ty.ident("Self");
    error_bounds.insert(self_ty, Trait::Debug);
    error_bounds.insert(self_ty, Trait::Display);
  }
  error_impl(header, error_bounds.augment_where_clause(generics), methods, out);
}

}  // namespace fx
