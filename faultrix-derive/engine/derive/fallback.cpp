// What the derive emits when expansion fails: the compile error, then
// minimal impls of the error trait and Display. The item thus still
// implements both traits, and the user sees the one diagnostic instead of a
// cascade of "trait not implemented" errors from code that uses the type.
//
// Only the item's name and generics are read, so this also serves items
// that never became a model (unions).
#include "derive/fallback.h"

#include "derive/expand.h"
#include "tokens/quote.h"
#include "tokens/str.h"

namespace fx::fallback {

namespace fallback_detail {

// The predicates of the item's own where clause as written, ending with a
// comma so one more predicate can follow; empty without predicates.
TokenStream item_predicates(const tree::Generics& generics) {
  TokenStream out;
  if (!generics.where_clause || generics.where_clause->predicates.empty()) return out;
  const tree::WhereClause& wc = *generics.where_clause;
  out.append(TokenRange{wc.where->next(), wc.tokens.end});
  if (!wc.trailing_comma) out.punct(',', Spacing::Alone);
  return out;
}

}  // namespace fallback_detail

TokenStream expand(const tree::DeriveInput& item, Diagnostic error) {
  TokenStream ty = call_site_ident(*item.ident);
  tree::SplitGenerics split = tree::split_for_impl(item.generics);
  TokenStream predicates = fallback_detail::item_predicates(item.generics);
  TokenStream private_module;
  private_token(private_module);

  TokenStream out = to_compile_error(error);
  // The error trait requires Debug. Stated plainly, a bound that names no
  // generic parameter is checked on the spot and would add an error where
  // the type lacks Debug; under a higher-ranked binder it does not use, it
  // is only a condition of the impl, so the diagnostic above stays alone.
  static const Template error_impl(R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics ::faultrix::#private::Error for #ty #ty_generics
    where
      #item_predicates
      for<'workaround> #ty #ty_generics: ::core::fmt::Debug,
    {}
  )");
  error_impl.expand_into(out, {{"impl_generics", split.impl_generics},
                               {"private", private_module},
                               {"ty", ty},
                               {"ty_generics", split.ty_generics},
                               {"item_predicates", predicates}});
  // Never run: formatting an item whose derive failed would mean the
  // program compiled, which the compile error above prevents.
  static const Template display_impl(R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics ::core::fmt::Display for #ty #ty_generics #where_clause {
      fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::unreachable!()
      }
    }
  )");
  display_impl.expand_into(out, {{"impl_generics", split.impl_generics},
                                 {"ty", ty},
                                 {"ty_generics", split.ty_generics},
                                 {"where_clause", split.where_clause}});
  return out;
}

}  // namespace fx::fallback
