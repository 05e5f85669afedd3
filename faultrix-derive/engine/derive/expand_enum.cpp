// Code generation for an enum: the error-trait impl whose `source` and
// `provide` match on the variant, the `Display` impl with one arm per
// variant, and one `From` impl per variant with a #[from] field. Arms and
// impls follow the declaration order of the variants.

#include "derive/expand.h"
#include "derive/generics.h"
#include "tokens/context.h"
#include "tokens/fail.h"
#include "tokens/opt.h"
#include "tokens/quote.h"
#include "tokens/str.h"

namespace fx::expand_enum_detail {

// What every arm needs: the enum's name and the shared identifiers.
struct Names {
  TokenStream ty;
  TokenStream priv;
  TokenStream source_var;
  TokenStream request;
};

TokenStream variant_ident(const Variant& variant) {
  TokenStream out;
  out.append_tree(variant.ident);
  return out;
}

TokenStream source_arm(const Names& n, const Variant& variant, InferredBounds& error_bounds) {
  static const Template transparent_arm("#ty::#ident {#member: #var} => #transparent_source,");
  static const Template transparent_source("::faultrix::#private::Error::source(#var.as_dyn_error())");
  static const Template error_bound("::faultrix::#private::Error");
  static const Template static_error_bound("::faultrix::#private::Error + 'static");
  static const Template as_ref(".as_ref()?");
  static const Template dyn_error("#varsource #asref.as_dyn_error()");
  static const Template source_arm(
      "#ty::#ident {#member: #varsource, ..} => ::core::option::Option::Some(#dyn_error),");
  static const Template none_arm("#ty::#ident {..} => ::core::option::Option::None,");

  TokenStream ident = variant_ident(variant);
  if (variant.attrs.transparent) {
    const Field& only = variant.fields.at(0);
    if (only.uses_type_param) error_bounds.insert(*only.ty, error_bound.expand({{"private", n.priv}}));
    TokenStream member = only.member.to_tokens();
    // The forwarding call points at the `transparent` keyword, so that a
    // field type that is not an error is reported there. The binding keeps
    // one span in the pattern and at its use: spans of different hygiene
    // contexts (an item passed into a macro) would not name one local.
    TokenStream var;
    var.ident("transparent");
    TokenStream forward =
        transparent_source.expand({{"private", n.priv}, {"var", var}}, variant.attrs.transparent->span);
    return transparent_arm.expand(
        {{"ty", n.ty}, {"ident", ident}, {"member", member}, {"var", var}, {"transparent_source", forward}});
  }
  if (const Field* source = variant.source_field()) {
    if (source->uses_type_param) {
      error_bounds.insert(unoptional_type(*source->ty), static_error_bound.expand({{"private", n.priv}}));
    }
    TokenStream asref =
        type_is_option(*source->ty) ? as_ref.expand({}, source->member.span()) : TokenStream();
    TokenStream dyn =
        dyn_error.expand({{"varsource", n.source_var}, {"asref", asref}}, source->source_span());
    TokenStream member = source->member.to_tokens();
    return source_arm.expand({{"ty", n.ty},
                              {"ident", ident},
                              {"member", member},
                              {"varsource", n.source_var},
                              {"dyn_error", dyn}});
  }
  return none_arm.expand({{"ty", n.ty}, {"ident", ident}});
}

TokenStream provide_arm(const Names& n, const Variant& variant) {
  static const Template no_backtrace("#ty::#ident {..} => {}");
  static const Template source_then_own(
      "#ty::#ident { #backtrace: backtrace, #source: #varsource, .. } => { "
      "use ::faultrix::#private::FaultrixProvide as _; #source_provide #self_provide }");
  static const Template source_only(
      "#ty::#ident {#backtrace: #varsource, ..} => { "
      "use ::faultrix::#private::FaultrixProvide as _; #source_provide }");
  static const Template own_only("#ty::#ident {#backtrace: backtrace, ..} => { #self_provide }");
  static const Template source_provide_option(
      "if let ::core::option::Option::Some(source) = #varsource { source.faultrix_provide(#request); }");
  static const Template source_provide_plain("#varsource.faultrix_provide(#request);");
  static const Template self_provide_option(
      "if let ::core::option::Option::Some(backtrace) = backtrace { "
      "::faultrix::#private::provide_backtrace!(#request, backtrace); }");
  static const Template self_provide_plain("::faultrix::#private::provide_backtrace!(#request, backtrace);");

  TokenStream ident = variant_ident(variant);
  const Field* backtrace = variant.backtrace_field();
  if (backtrace == nullptr) return no_backtrace.expand({{"ty", n.ty}, {"ident", ident}});
  const Field* source = variant.source_field();
  TokenStream backtrace_member = backtrace->member.to_tokens();

  auto forward = [&](const Field& from, Span span) {
    const Template& t = type_is_option(*from.ty) ? source_provide_option : source_provide_plain;
    return t.expand({{"varsource", n.source_var}, {"request", n.request}}, span);
  };
  auto own = [&]() {
    const Template& t = type_is_option(*backtrace->ty) ? self_provide_option : self_provide_plain;
    return t.expand({{"request", n.request}, {"private", n.priv}});
  };

  // One field that is both the source and the backtrace is bound once and
  // only forwarded to: binding it under two names would not compile.
  if (source != nullptr && source->member == backtrace->member) {
    TokenStream source_provide = forward(*source, backtrace->member.span());
    return source_only.expand({{"ty", n.ty},
                               {"ident", ident},
                               {"backtrace", backtrace_member},
                               {"varsource", n.source_var},
                               {"private", n.priv},
                               {"source_provide", source_provide}});
  }
  // A backtrace recognised by its type comes after whatever the source
  // provides; one marked #[backtrace] is this variant's own and is offered
  // alone.
  if (source != nullptr && backtrace->attrs.backtrace == nullptr) {
    TokenStream source_member = source->member.to_tokens();
    TokenStream source_provide = forward(*source, source->member.span());
    TokenStream self_provide = own();
    return source_then_own.expand({{"ty", n.ty},
                                   {"ident", ident},
                                   {"backtrace", backtrace_member},
                                   {"source", source_member},
                                   {"varsource", n.source_var},
                                   {"private", n.priv},
                                   {"source_provide", source_provide},
                                   {"self_provide", self_provide}});
  }
  TokenStream self_provide = own();
  return own_only.expand(
      {{"ty", n.ty}, {"ident", ident}, {"backtrace", backtrace_member}, {"self_provide", self_provide}});
}

TokenStream display_arm(const Names& n, const Variant& variant, InferredBounds& display_bounds) {
  static const Template arm("#ty::#ident #pat => #display,");
  static const Template braced_arm("#ty::#ident #pat => { #display },");
  static const Template fmt_call("#path(#vars __formatter)");
  static const Template transparent_display("::core::fmt::Display::fmt(#only, __formatter)");

  SortedSet<Pair<uint32_t, Trait>> implied;
  TokenStream display;
  bool braced = false;
  if (variant.attrs.display) {
    const Display& message = *variant.attrs.display;
    implied = message.formatted_fields;
    display = display_to_tokens(message);
    // The recursion-warning item must be a statement ahead of the
    // formatting expression.
    braced = message.formats_self;
  } else if (variant.attrs.fmt) {
    TokenStream path;
    path.append(variant.attrs.fmt->path);
    TokenStream vars;
    for (const Field& field : variant.fields) {
      field_local(field.member, vars);
      vars.punct(',', Spacing::Alone);
    }
    display = fmt_call.expand({{"path", path}, {"vars", vars}});
  } else if (variant.attrs.transparent) {
    implied.insert({0, Trait::Display});
    TokenStream only;
    field_local(variant.fields.at(0).member, only);
    display = transparent_display.expand({{"only", only}});
  } else {
    internal_error("impl_enum: a variant without a message reached the Display impl");
  }
  for (const auto& [index, trait] : implied) {
    const Field& field = variant.fields.at(index);
    if (field.uses_type_param) display_bounds.insert(*field.ty, trait);
  }
  TokenStream ident = variant_ident(variant);
  TokenStream pat = fields_pat(variant.fields);
  return (braced ? braced_arm : arm)
      .expand({{"ty", n.ty}, {"ident", ident}, {"pat", pat}, {"display", display}});
}

}  // namespace fx::expand_enum_detail

namespace fx {

TokenStream impl_enum(const Enum& input) {
  using namespace expand_enum_detail;
  static const Template source_method(
      "fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::#private::Error + 'static)> { "
      "use ::faultrix::#private::AsDynError as _; #[allow(deprecated)] match self { #source_arms } }");
  static const Template provide_method(
      "::faultrix::#private::provide_method! { self, #request, { "
      "#[allow(deprecated)] match self { #provide_arms } } }");
  // A message's bindings take their names from fields (`__display_URL`),
  // whose naming the user answers for at the field: non_snake_case is
  // allowed where the bindings are made.
  static const Template display_impl(
      "#[allow(unused_qualifications)] #[automatically_derived] "
      "impl #impl_generics ::core::fmt::Display for #ty #ty_generics #display_where_clause { "
      "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result { #use_as_display "
      "#[allow(unused_variables, deprecated, non_snake_case, clippy::used_underscore_binding)] "
      "match #void_deref self { #display_arms } } }");
  static const Template error_impl(
      "#[allow(unused_qualifications)] #[automatically_derived] "
      "impl #impl_generics ::faultrix::#private::Error for #ty #ty_generics #error_where_clause { "
      "#source_method #provide_method } #display_impl #from_impls");

  const tree::Generics& generics = *input.generics;
  tree::SplitGenerics split = tree::split_for_impl(generics);
  Names n;
  n.ty = call_site_ident(*input.ident);
  n.priv = private_token();
  n.source_var.ident("source");
  n.request.ident("request");
  InferredBounds error_bounds;

  TokenStream source_fn;
  if (input.has_source()) {
    TokenStream arms;
    for (const Variant& variant : input.variants) arms.append(source_arm(n, variant, error_bounds));
    source_fn = source_method.expand({{"private", n.priv}, {"source_arms", arms}});
  }

  // Without the generic member access feature the compiler rejects
  // `provide`; backtraces are then simply not offered.
  TokenStream provide_fn;
  if (input.has_backtrace() && Context::current().can_provide()) {
    TokenStream arms;
    for (const Variant& variant : input.variants) arms.append(provide_arm(n, variant));
    provide_fn = provide_method.expand({{"private", n.priv}, {"request", n.request}, {"provide_arms", arms}});
  }

  TokenStream display;
  if (input.has_display()) {
    InferredBounds display_bounds;
    bool adapter = false;
    TokenStream arms;
    for (const Variant& variant : input.variants) {
      if (variant.attrs.display && variant.attrs.display->uses_display_adapter) adapter = true;
      arms.append(display_arm(n, variant, display_bounds));
    }
    TokenStream use_adapter = use_as_display(adapter);
    // An enum without variants has no value to match on: `match *self {}`
    // is how the uninhabited case type-checks.
    TokenStream void_deref;
    if (input.variants.empty()) void_deref.punct('*', Spacing::Alone);
    TokenStream where = display_bounds.augment_where_clause(generics);
    display = display_impl.expand({{"impl_generics", split.impl_generics},
                                   {"ty", n.ty},
                                   {"ty_generics", split.ty_generics},
                                   {"display_where_clause", where},
                                   {"use_as_display", use_adapter},
                                   {"void_deref", void_deref},
                                   {"display_arms", arms}});
  }

  TokenStream froms;
  for (const Variant& variant : input.variants) {
    const Field* from_field = variant.from_field();
    if (from_field == nullptr) continue;
    TokenStream constructor = n.ty;
    constructor.puncts("::");
    constructor.append_tree(variant.ident);
    froms.append(
        from_impl(generics, split, n.ty, constructor, *from_field, variant.distinct_backtrace_field()));
  }

  // Every `Error` implementor must be `Debug` and `Display`; for a generic
  // enum that holds only under the bounds the user's parameters satisfy.
  if (generics.has_type_params()) {
    TokenStream self_ty;
    self_ty.ident("Self");
    error_bounds.insert(self_ty, Trait::Debug);
    error_bounds.insert(self_ty, Trait::Display);
  }
  TokenStream error_where = error_bounds.augment_where_clause(generics);
  return error_impl.expand({{"impl_generics", split.impl_generics},
                            {"private", n.priv},
                            {"ty", n.ty},
                            {"ty_generics", split.ty_generics},
                            {"error_where_clause", error_where},
                            {"source_method", source_fn},
                            {"provide_method", provide_fn},
                            {"display_impl", display},
                            {"from_impls", froms}});
}

}  // namespace fx
