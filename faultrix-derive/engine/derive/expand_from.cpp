// The `From` impl of a #[from] field: the conversion from the field's type
// into the struct or variant, capturing a backtrace when the container has
// a backtrace field besides the source.

#include "base/fail.h"
#include "base/str.h"
#include "derive/expand.h"
#include "tokens/context.h"
#include "tokens/quote.h"

namespace fx {

TokenStream from_initializer(const tree::Generics& generics, const Field& from_field,
                             const Field* backtrace_field, const TokenStream& source_var) {
  static constinit const LazyTemplate some_source(R"(
    ::core::option::Option::Some(#source_var)
  )");
  // The capture converted into the field's type, as the written type
  // shows it (`Box`, `Arc`, the backtrace itself; inside `Some` for an
  // optional one, where `Option<Backtrace>` takes the capture as it is and
  // spares the compiler a conversion); for any other type the field's
  // `BacktraceType` impl makes the value, called through the trait where
  // the type names a type or const parameter, through the runtime's
  // `CaptureInto` for any other type, whose check reports a type that is
  // no backtrace.
  static constinit const LazyTemplate backtrace_some(R"(
    #backtrace_member: ::core::option::Option::Some(#krate::#private::Backtrace::capture()),
  )");
  static constinit const LazyTemplate backtrace_some_from(R"(
    #backtrace_member: ::core::option::Option::Some(
      ::core::convert::From::from(#krate::#private::Backtrace::capture())
    ),
  )");
  static constinit const LazyTemplate backtrace_from(R"(
    #backtrace_member: ::core::convert::From::from(#krate::#private::Backtrace::capture()),
  )");
  static constinit const LazyTemplate backtrace_runtime(R"(
    #backtrace_member: #krate::#private::BacktraceField::capture(),
  )");
  static constinit const LazyTemplate backtrace_lookup(R"(
    #backtrace_member: #krate::#private::CaptureInto::<#ty>::new().capture(),
  )");
  static constinit const LazyTemplate body(R"(
    {
      #from_member: #source_value,
      #backtrace_init
    }
  )");

  TokenStream source_value =
      type_is_option(*from_field.ty) ? some_source.expand({{"source_var", source_var}}) : source_var;
  TokenStream backtrace_init;
  if (backtrace_field != nullptr) {
    TokenStream member = backtrace_field->member.to_tokens();
    BacktraceAccess access = backtrace_access(*backtrace_field, generics);
    const LazyTemplate* form = &backtrace_from;
    switch (access) {
      case BacktraceAccess::Plain: break;
      case BacktraceAccess::Optional: form = &backtrace_some; break;
      case BacktraceAccess::OptionalShared: form = &backtrace_some_from; break;
      case BacktraceAccess::ThroughBound: form = &backtrace_runtime; break;
      case BacktraceAccess::ThroughLookup: form = &backtrace_lookup; break;
    }
    // Through the runtime, at the #[backtrace] attribute, where the field's
    // check reports a type that is no backtrace: what the capture requires
    // of such a type is then reported there too, not at the derive.
    Span span = Span::call_site();
    bool through_runtime =
        access == BacktraceAccess::ThroughBound || access == BacktraceAccess::ThroughLookup;
    if (through_runtime && backtrace_field->attrs.backtrace != nullptr) {
      span = resolved_at(backtrace_field->attrs.backtrace->path.first_span(), Span::call_site());
    }
    TokenStream krate = crate_root(span);
    TokenStream priv = private_token();
    if (form == &backtrace_lookup) {
      TokenStream ty;
      ty.append(backtrace_field->ty->tokens);
      backtrace_init =
          form->expand({{"backtrace_member", member}, {"ty", ty}, {"krate", krate}, {"private", priv}}, span);
    } else {
      backtrace_init =
          form->expand({{"backtrace_member", member}, {"krate", krate}, {"private", priv}}, span);
    }
  }
  TokenStream from_member = from_field.member.to_tokens();
  return body.expand(
      {{"from_member", from_member}, {"source_value", source_value}, {"backtrace_init", backtrace_init}});
}

TokenStream from_impl(const tree::Generics& generics, const ImplHeader& header,
                      const TokenStream& constructor, const Field& from_field, const Field* backtrace_field) {
  // The method is written at the call site, the impl around it at the
  // attribute (below).
  static constinit const LazyTemplate function(R"(
    #[allow(clippy::redundant_field_names)]
    fn from(#source_var: #from_ty) -> Self {
      #constructor #from_body
    }
  )");
  // The impl keeps the item's own where clause: the conversion needs no
  // bound the item does not already state, but for a backtrace field whose
  // type names a type parameter and hides its form. That field is filled
  // through its `BacktraceType` impl, which the conversion then requires,
  // as the error impl does: it exists where the parameter is a backtrace.
  // A concrete type needs no bound (its check reports a type that is no
  // backtrace), and one would cost every such impl a predicate.
  static constinit const LazyTemplate impl(R"(
    #[automatically_derived]
    impl #impl_generics ::core::convert::From<#from_ty> for #ty #ty_generics #where_clause {
      #from_function
    }
  )");
  static constinit const LazyTemplate allowed(R"(
    #[allow(deprecated, unused_qualifications, #lifetime_lints)]
    #from_impl
  )");
  static constinit const LazyTemplate lifetime_lints(
      R"(clippy::elidable_lifetime_names, clippy::needless_lifetimes,)");

  if (!from_field.attrs.from) internal_error("from_impl: the field has no #[from] attribute");
  // The impl's own tokens point at the #[from] attribute, so that an error
  // about the conversion (a conflicting impl, say) lands there, and resolve
  // at the call site: its paths (`::core::convert::From`) then mean what
  // they mean to the derive, whatever the edition of the user's crate.
  Span span = resolved_at(from_field.attrs.from->span, Span::call_site());
  TokenStream from_ty = unoptional_type(*from_field.ty);
  TokenStream source_var;
  source_var.ident("source", span);
  TokenStream from_body = from_initializer(generics, from_field, backtrace_field, source_var);
  TokenStream where_clause = header.split.where_clause;
  if (backtrace_field != nullptr && backtrace_field->uses_type_param &&
      backtrace_access(*backtrace_field, generics) == BacktraceAccess::ThroughBound) {
    InferredBounds bounds;
    insert_backtrace_bound(*backtrace_field, bounds);
    where_clause = bounds.augment_where_clause(generics);
  }
  TokenStream from_function = function.expand({{"source_var", source_var},
                                               {"from_ty", from_ty},
                                               {"constructor", constructor},
                                               {"from_body", from_body}});
  TokenStream from = impl.expand({{"impl_generics", header.split.impl_generics},
                                  {"from_ty", from_ty},
                                  {"ty", header.ty},
                                  {"ty_generics", header.split.ty_generics},
                                  {"where_clause", where_clause},
                                  {"from_function", from_function}},
                                 span);
  TokenStream lints = generics.has_lifetime_params() ? lifetime_lints.expand({}) : TokenStream();
  return allowed.expand({{"lifetime_lints", lints}, {"from_impl", from}});
}

}  // namespace fx
