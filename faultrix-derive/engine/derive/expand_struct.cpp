// Code generation for a struct: the error-trait impl (with `source` and
// `provide` where the fields call for them), the `Display` impl when the
// struct has a message or is transparent, and the `From` impl of a #[from]
// field.

#include "derive/expand.h"
#include "derive/generics.h"
#include "tokens/context.h"
#include "tokens/quote.h"
#include "tokens/str.h"

namespace fx::expand_struct_detail {

// The body of `source`, or nothing when the struct has no source.
TokenStream source_body(const Struct& input, InferredBounds& error_bounds, const TokenStream& priv,
                        const TokenStream& self_) {
  static const Template transparent_source(
      "::faultrix::#private::Error::source(#self_.#member.as_dyn_error())");
  static const Template error_bound("::faultrix::#private::Error");
  static const Template static_error_bound("::faultrix::#private::Error + 'static");
  static const Template as_ref(".as_ref()?");
  static const Template dyn_error("#self_.#member #asref.as_dyn_error()");
  static const Template some("::core::option::Option::Some(#dyn_error)");

  if (input.attrs.transparent) {
    const Field& only = input.fields.at(0);
    if (only.uses_type_param) error_bounds.insert(*only.ty, error_bound.expand({{"private", priv}}));
    TokenStream member = only.member.to_tokens();
    // Spanned at the `transparent` keyword: a field type that is not an
    // error is reported there.
    return transparent_source.expand({{"private", priv}, {"self_", self_}, {"member", member}},
                                     input.attrs.transparent->span);
  }
  const Field* source = input.source_field();
  if (source == nullptr) return TokenStream();
  if (source->uses_type_param) {
    error_bounds.insert(unoptional_type(*source->ty), static_error_bound.expand({{"private", priv}}));
  }
  // An optional source: `None` makes `source()` return `None`.
  TokenStream asref = type_is_option(*source->ty) ? as_ref.expand({}, source->member.span()) : TokenStream();
  TokenStream member = source->member.to_tokens();
  TokenStream dyn =
      dyn_error.expand({{"self_", self_}, {"member", member}, {"asref", asref}}, source->source_span());
  return some.expand({{"dyn_error", dyn}});
}

// The body of `provide` for the backtrace field.
TokenStream provide_body(const Struct& input, const Field& backtrace, const TokenStream& request,
                         const TokenStream& priv, const TokenStream& self_) {
  static const Template self_provide_option(
      "if let ::core::option::Option::Some(backtrace) = &self.#backtrace { "
      "::faultrix::#private::provide_backtrace!(#request, backtrace); }");
  static const Template self_provide_plain(
      "::faultrix::#private::provide_backtrace!(#request, &self.#backtrace);");
  static const Template source_provide_option(
      "if let ::core::option::Option::Some(source) = &#self_.#source { source.faultrix_provide(#request); }");
  static const Template source_provide_plain("#self_.#source.faultrix_provide(#request);");
  static const Template forwarding(
      "use ::faultrix::#private::FaultrixProvide as _; #source_provide #self_provide");

  TokenStream backtrace_member = backtrace.member.to_tokens();
  const Template& own = type_is_option(*backtrace.ty) ? self_provide_option : self_provide_plain;
  TokenStream self_provide =
      own.expand({{"backtrace", backtrace_member}, {"request", request}, {"private", priv}});

  const Field* source = input.source_field();
  if (source == nullptr) return self_provide;
  // The source is asked first, so that a backtrace captured deeper in the
  // chain wins over the one captured here.
  TokenStream source_member = source->member.to_tokens();
  const Template& forward = type_is_option(*source->ty) ? source_provide_option : source_provide_plain;
  TokenStream source_provide = forward.expand(
      {{"self_", self_}, {"source", source_member}, {"request", request}}, source->member.span());
  // One field that is both: the source provides its own backtrace.
  if (source->member == backtrace.member) self_provide = TokenStream();
  return forwarding.expand(
      {{"private", priv}, {"source_provide", source_provide}, {"self_provide", self_provide}});
}

}  // namespace fx::expand_struct_detail

namespace fx {

TokenStream impl_struct(const Struct& input) {
  using namespace expand_struct_detail;
  static const Template source_method(
      "fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::#private::Error + 'static)> { "
      "use ::faultrix::#private::AsDynError as _; #source_body }");
  static const Template provide_method(
      "::faultrix::#private::provide_method! { self, #request, { #provide_body } }");
  static const Template transparent_display("::core::fmt::Display::fmt(&self.#member, __formatter)");
  static const Template message_display(
      "#use_as_display #[allow(unused_variables, deprecated)] let Self #pat = self; #display");
  // A message's bindings take their names from fields (`__display_URL`),
  // whose naming the user answers for at the field: non_snake_case is
  // allowed where the bindings are made.
  static const Template display_impl(
      "#[allow(unused_qualifications)] #[automatically_derived] "
      "impl #impl_generics ::core::fmt::Display for #ty #ty_generics #display_where_clause { "
      "#[allow(non_snake_case, clippy::used_underscore_binding)] "
      "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result { #display_body } }");
  static const Template error_impl(
      "#[allow(unused_qualifications)] #[automatically_derived] "
      "impl #impl_generics ::faultrix::#private::Error for #ty #ty_generics #error_where_clause { "
      "#source_method #provide_method } #display_impl #from_impl");

  const tree::Generics& generics = *input.generics;
  TokenStream ty = call_site_ident(*input.ident);
  tree::SplitGenerics split = tree::split_for_impl(generics);
  TokenStream priv = private_token();
  InferredBounds error_bounds;

  // `self` inside pieces spanned at the user's tokens stays at the call
  // site, where the method's `self` parameter is: a span from another
  // hygiene context (an item handed to a macro that adds the derive) would
  // not resolve to it.
  TokenStream self_;
  self_.ident("self");
  TokenStream source = source_body(input, error_bounds, priv, self_);
  TokenStream source_fn;
  if (!source.empty()) source_fn = source_method.expand({{"private", priv}, {"source_body", source}});

  // Without the generic member access feature the compiler rejects
  // `provide`; the backtrace is then simply not offered.
  TokenStream provide_fn;
  const Field* backtrace = input.backtrace_field();
  if (backtrace != nullptr && Context::current().can_provide()) {
    TokenStream request;
    request.ident("request");
    TokenStream body = provide_body(input, *backtrace, request, priv, self_);
    provide_fn = provide_method.expand({{"private", priv}, {"request", request}, {"provide_body", body}});
  }

  TokenStream display;
  SortedSet<Pair<uint32_t, Trait>> implied;
  TokenStream display_body;
  if (input.attrs.transparent) {
    implied.insert({0, Trait::Display});
    TokenStream member = input.fields.at(0).member.to_tokens();
    display_body = transparent_display.expand({{"member", member}});
  } else if (input.attrs.display) {
    const Display& message = *input.attrs.display;
    implied = message.formatted_fields;
    TokenStream adapter = use_as_display(message.uses_display_adapter);
    TokenStream pat = fields_pat(input.fields);
    TokenStream tokens = display_to_tokens(message);
    display_body = message_display.expand({{"use_as_display", adapter}, {"pat", pat}, {"display", tokens}});
  }
  if (input.attrs.transparent || input.attrs.display) {
    InferredBounds display_bounds;
    for (const auto& [index, trait] : implied) {
      const Field& field = input.fields.at(index);
      if (field.uses_type_param) display_bounds.insert(*field.ty, trait);
    }
    TokenStream where = display_bounds.augment_where_clause(generics);
    display = display_impl.expand({{"impl_generics", split.impl_generics},
                                   {"ty", ty},
                                   {"ty_generics", split.ty_generics},
                                   {"display_where_clause", where},
                                   {"display_body", display_body}});
  }

  TokenStream from;
  if (const Field* from_field = input.from_field()) {
    from = from_impl(generics, split, ty, ty, *from_field, input.distinct_backtrace_field());
  }

  // Every `Error` implementor must be `Debug` and `Display`; for a generic
  // struct that holds only under the bounds the user's parameters satisfy.
  if (generics.has_type_params()) {
    TokenStream self_ty;
    self_ty.ident("Self");
    error_bounds.insert(self_ty, Trait::Debug);
    error_bounds.insert(self_ty, Trait::Display);
  }
  TokenStream error_where = error_bounds.augment_where_clause(generics);
  return error_impl.expand({{"impl_generics", split.impl_generics},
                            {"private", priv},
                            {"ty", ty},
                            {"ty_generics", split.ty_generics},
                            {"error_where_clause", error_where},
                            {"source_method", source_fn},
                            {"provide_method", provide_fn},
                            {"display_impl", display},
                            {"from_impl", from}});
}

}  // namespace fx
