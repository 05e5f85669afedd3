// The `source` method of the error impl, for structs and enums: the source
// field as `&dyn Error`, or a transparent container's forwarding to its one
// field. Also the bounds a generic source needs.

#include "base/str.h"
#include "derive/expand.h"
#include "derive/generics.h"
#include "tokens/quote.h"

namespace fx::expand_source_detail {

// The signature every `source` method has, around `body`.
TokenStream method(const TokenStream& body) {
  static constinit const LazyTemplate source_method(R"(
    fn source(&self) -> ::core::option::Option<&(dyn #krate::#private::Error + 'static)> {
      #body
    }
  )");
  TokenStream krate = crate_root();
  TokenStream priv = private_token();
  return source_method.expand({{"krate", krate}, {"private", priv}, {"body", body}});
}

// `value` (a place) as the runtime's source wrapper, which takes a
// reference: `&value`, or `value` itself where it is a reference already
// (an enum arm's binding). A field that is the source by its name alone
// gets the wrapper whose misuse message says so. The wrapper's tokens carry
// `span`, so that the call is reported there, and resolve at the call site,
// so that the runtime path means the same in every edition.
TokenStream source_wrapper(const TokenStream& value, bool is_reference, bool by_name, Span span) {
  static constinit const LazyTemplate wrap(R"(
    #krate::#private::Source { 0: #borrow #value }
  )");
  static constinit const LazyTemplate wrap_named(R"(
    #krate::#private::NamedSource { 0: #borrow #value }
  )");
  TokenStream borrow;
  Span at = resolved_at(span, Span::call_site());
  if (!is_reference) borrow.punct('&', Spacing::Alone, at);
  TokenStream krate = crate_root(at);
  TokenStream priv = private_token();
  const LazyTemplate& wrapper = by_name ? wrap_named : wrap;
  return wrapper.expand({{"krate", krate}, {"private", priv}, {"borrow", borrow}, {"value", value}}, at);
}

// A transparent container's source is its one field's: `value` names the
// field. Spanned at the `transparent` keyword, where a field type that is
// not an error is then reported, and resolved at the call site, so that the
// runtime path means the same in every edition.
TokenStream transparent_source(const Field& only, const TokenStream& value, bool is_reference, Span keyword,
                               InferredBounds& error_bounds) {
  static constinit const LazyTemplate forward(R"(
    #krate::#private::Error::source(#wrapped.as_dyn_error())
  )");
  static constinit const LazyTemplate error_bound(R"(#krate::#private::Error)");
  TokenStream priv = private_token();
  if (only.uses_type_param) {
    TokenStream krate = crate_root();
    error_bounds.insert(*only.ty, error_bound.expand({{"krate", krate}, {"private", priv}}));
  }
  Span span = resolved_at(keyword, Span::call_site());
  TokenStream krate = crate_root(span);
  TokenStream wrapped = source_wrapper(value, is_reference, false, keyword);
  return forward.expand({{"krate", krate}, {"private", priv}, {"wrapped", wrapped}}, span);
}

// The source field, which `value` names, as `&dyn Error`: an optional
// source returns early with `None` when absent. Spanned at the source
// attribute or field, where a source that is not an error is reported;
// `.as_ref()?` at the field.
TokenStream source_as_dyn_error(const Field& source, const TokenStream& value, bool is_reference,
                                InferredBounds& error_bounds) {
  static constinit const LazyTemplate as_dyn_error(R"(
    #wrapped.as_dyn_error()
  )");
  static constinit const LazyTemplate as_ref(R"(
    #value.as_ref()?
  )");
  static constinit const LazyTemplate static_error_bound(R"(#krate::#private::Error + 'static)");
  if (source.uses_type_param) {
    TokenStream krate = crate_root();
    TokenStream priv = private_token();
    error_bounds.insert(unoptional_type(*source.ty),
                        static_error_bound.expand({{"krate", krate}, {"private", priv}}));
  }
  TokenStream wrapped;
  bool by_name = !source.attrs.source && !source.attrs.from;
  if (type_is_option(*source.ty)) {
    // `.as_ref()` yields a reference.
    TokenStream unwrapped = as_ref.expand({{"value", value}}, source.member.span());
    wrapped = source_wrapper(unwrapped, true, by_name, source.source_span());
  } else {
    wrapped = source_wrapper(value, is_reference, by_name, source.source_span());
  }
  return as_dyn_error.expand({{"wrapped", wrapped}}, resolved_at(source.source_span(), Span::call_site()));
}

// The arm of one variant.
TokenStream variant_arm(const Variant& variant, const TokenStream& ty, InferredBounds& error_bounds) {
  static constinit const LazyTemplate transparent_arm(R"(
    #ty::#ident {#member: transparent} => #forward,
  )");
  static constinit const LazyTemplate source_arm(R"(
    #ty::#ident {#member: source, ..} => ::core::option::Option::Some(#source),
  )");
  static constinit const LazyTemplate none_arm(R"(
    #ty::#ident {..} => ::core::option::Option::None,
  )");

  TokenStream ident;
  ident.append_tree(variant.ident);
  if (variant.attrs.transparent) {
    const Field& only = variant.fields.at(0);
    TokenStream member = only.member.to_tokens();
    // The binding keeps one span in the pattern and at its use: spans of
    // different hygiene contexts (an item passed into a macro) would not
    // name one local.
    TokenStream var;
    var.ident("transparent");
    TokenStream forward = transparent_source(only, var, true, variant.attrs.transparent->span, error_bounds);
    return transparent_arm.expand({{"ty", ty}, {"ident", ident}, {"member", member}, {"forward", forward}});
  }
  if (const Field* source = variant.source_field()) {
    TokenStream var;
    var.ident("source");
    TokenStream dyn = source_as_dyn_error(*source, var, true, error_bounds);
    TokenStream member = source->member.to_tokens();
    return source_arm.expand({{"ty", ty}, {"ident", ident}, {"member", member}, {"source", dyn}});
  }
  return none_arm.expand({{"ty", ty}, {"ident", ident}});
}

}  // namespace fx::expand_source_detail

namespace fx {

TokenStream source_method(const Struct& input, InferredBounds& error_bounds) {
  using namespace expand_source_detail;
  static constinit const LazyTemplate some(R"(
    ::core::option::Option::Some(#source)
  )");
  if (input.attrs.transparent) {
    const Field& only = input.fields.at(0);
    Span keyword = input.attrs.transparent->span;
    return method(transparent_source(only, self_member(only.member, keyword), false, keyword, error_bounds));
  }
  const Field* source = input.source_field();
  if (source == nullptr) return TokenStream();
  // `self` carries the source's span too: an error about the field's type
  // is reported at the innermost expression of that type.
  Span at = source->source_span();
  TokenStream value;
  value.ident("self", resolved_at(at, Span::call_site()));
  value.punct('.', Spacing::Alone, at);
  source->member.to_tokens(value);
  TokenStream dyn = source_as_dyn_error(*source, value, false, error_bounds);
  return method(some.expand({{"source", dyn}}));
}

TokenStream source_method(const Enum& input, const TokenStream& ty, InferredBounds& error_bounds) {
  using namespace expand_source_detail;
  static constinit const LazyTemplate dispatch(R"(
    #[allow(deprecated)]
    match self {
      #arms
    }
  )");
  if (!input.has_source()) return TokenStream();
  TokenStream arms;
  for (const Variant& variant : input.variants) arms.append(variant_arm(variant, ty, error_bounds));
  return method(dispatch.expand({{"arms", arms}}));
}

}  // namespace fx
