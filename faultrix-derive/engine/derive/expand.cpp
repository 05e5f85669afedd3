// The expansion driver: model, validation, then the generator for a struct
// or an enum; the first diagnostic switches to the fallback output. Also
// what every generated impl shares: the impl headers, the type's name, and
// the runtime crate's private module.
#include "derive/expand.h"

#include "base/str.h"
#include "derive/fallback.h"
#include "derive/generics.h"
#include "tokens/quote.h"

namespace fx {

// Generated code reaches the runtime crate only through this module, which
// is not part of its API. The number is the version of that contract: when
// what generated code expects of the module changes incompatibly, the name
// changes with it, so a derive and a runtime crate of disagreeing versions
// fail with an unresolved path instead of compiling against the wrong
// items. Every template names the module as `#krate::#private`.
const char* const kPrivate = "__private21";

namespace {
// The root of the call in progress; null while none is installed or the
// item names none.
thread_local const TokenStream* g_crate_root = nullptr;
}  // namespace

CrateRootScope::CrateRootScope(const TokenStream* root) : previous_(g_crate_root) { g_crate_root = root; }

CrateRootScope::~CrateRootScope() { g_crate_root = previous_; }

TokenStream crate_root(Span span) {
  if (g_crate_root != nullptr) return *g_crate_root;
  TokenStream out;
  out.punct(':', Spacing::Joint, span);
  out.punct(':', Spacing::Alone, span);
  out.ident("faultrix", span);
  return out;
}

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

ImplHeader impl_header(const tree::Generics& generics, const Token& ident) {
  ImplHeader out;
  out.split = split_for_impl(generics);
  out.ty = call_site_ident(ident);
  return out;
}

void error_impl(const ImplHeader& header, const TokenStream& where_clause, const TokenStream& body,
                TokenStream& out) {
  static const Template impl(R"(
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
  static const Template impl(R"(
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
