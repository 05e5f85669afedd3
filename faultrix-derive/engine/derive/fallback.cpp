// What the derive emits when expansion fails: the compile error, then
// minimal impls of the error trait and Display. The item thus still
// implements both traits, and the user sees the one diagnostic instead of a
// cascade of "trait not implemented" errors from code that uses the type.
//
// Only the item's name and generics are read, so this also serves items
// that never became a model: unions, and items whose body is nested too
// deep to parse (of those only the head is read).
#include "derive/fallback.h"

#include "base/str.h"
#include "derive/expand.h"
#include "tokens/quote.h"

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
  // The error trait requires Debug. Stated plainly, a bound that names no
  // generic parameter is checked on the spot and would add an error where
  // the type lacks Debug; under a higher-ranked binder it does not use, it
  // is only a condition of the impl, so the diagnostic above stays alone.
  static constinit const LazyTemplate error_where(R"(
    where
      #item_predicates
      for<'workaround> #ty #ty_generics: ::core::fmt::Debug,
  )");
  // Never run: formatting an item whose derive failed would mean the
  // program compiled, which the compile error above prevents.
  static constinit const LazyTemplate display_body(R"(
    ::core::unreachable!()
  )");

  ImplHeader header = impl_header(item.generics, *item.ident);
  TokenStream predicates = fallback_detail::item_predicates(item.generics);
  TokenStream where = error_where.expand(
      {{"item_predicates", predicates}, {"ty", header.ty}, {"ty_generics", header.split.ty_generics}});

  TokenStream out = to_compile_error(error);
  error_impl(header, where, TokenStream(), out);
  display_impl(header, header.split.where_clause, TokenStream(), display_body.expand({}), out);
  return out;
}

}  // namespace fx::fallback
