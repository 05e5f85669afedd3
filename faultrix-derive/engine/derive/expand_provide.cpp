// The `provide` method of the error impl: it offers the container's
// backtrace to a request, after forwarding the request to the source. The
// method and its offers are written through the runtime's
// `provide_method!` and `provide_backtrace!` macros: the request API is
// unstable, and only those macros may use it without the user's crate
// enabling anything; where the compiler lacks it they expand to nothing.
// Every token that spells a provide call is written here, for structs and
// enums alike.

#include "base/str.h"
#include "derive/expand.h"
#include "tokens/context.h"
#include "tokens/quote.h"

namespace fx::expand_provide_detail {

// Offers the backtrace `backtrace` refers to (`&self.backtrace`, or a
// binding that holds a reference); an optional one only when present. A
// field whose type does not show its form is asked through its
// `BacktraceType` impl, which yields the backtrace it holds, if any: through
// the trait where the type names a type or const parameter of the item,
// through the runtime's `BacktraceOf` for any other type, whose check
// reports a type that is no backtrace.
TokenStream provide_backtrace(const tree::Generics& generics, const Field& field,
                              const TokenStream& backtrace, const TokenStream& request) {
  static constinit const LazyTemplate optional(R"(
    if let ::core::option::Option::Some(backtrace) = #backtrace {
      #krate::#private::provide_backtrace!(#request, backtrace);
    }
  )");
  static constinit const LazyTemplate plain(R"(
    #krate::#private::provide_backtrace!(#request, #backtrace);
  )");
  static constinit const LazyTemplate through_runtime(R"(
    if let ::core::option::Option::Some(backtrace) =
      #krate::#private::BacktraceField::as_backtrace(#backtrace)
    {
      #krate::#private::provide_backtrace!(#request, backtrace);
    }
  )");
  static constinit const LazyTemplate through_lookup(R"(
    if let ::core::option::Option::Some(backtrace) =
      #krate::#private::BacktraceOf(#backtrace).as_backtrace()
    {
      #krate::#private::provide_backtrace!(#request, backtrace);
    }
  )");
  TokenStream krate = crate_root();
  TokenStream priv = private_token();
  const LazyTemplate* form = &plain;
  switch (backtrace_access(field, generics)) {
    case BacktraceAccess::Plain: break;
    case BacktraceAccess::Optional:
    case BacktraceAccess::OptionalShared: form = &optional; break;
    case BacktraceAccess::ThroughBound: form = &through_runtime; break;
    case BacktraceAccess::ThroughLookup: form = &through_lookup; break;
  }
  return form->expand({{"backtrace", backtrace}, {"request", request}, {"krate", krate}, {"private", priv}});
}

// Forwards the request to the source `source` names (`self.source`, or a
// binding that holds a reference); `borrow` is the `&` that makes the
// place a reference, or nothing for a binding. Spanned at `span`, so that a
// source that cannot provide is reported at its field, and resolved at the
// call site, where `::core` means the same in every edition.
TokenStream provide_from_source(const Field& field, const TokenStream& borrow, const TokenStream& source,
                                const TokenStream& request, Span at) {
  Span span = resolved_at(at, Span::call_site());
  static constinit const LazyTemplate optional(R"(
    if let ::core::option::Option::Some(source) = #borrow #source {
      source.faultrix_provide(#request);
    }
  )");
  static constinit const LazyTemplate plain(R"(
    #source.faultrix_provide(#request);
  )");
  if (type_is_option(*field.ty)) {
    return optional.expand({{"borrow", borrow}, {"source", source}, {"request", request}}, span);
  }
  return plain.expand({{"source", source}, {"request", request}}, span);
}

TokenStream request_ident() {
  TokenStream out;
  out.ident("request");
  return out;
}

TokenStream method(const TokenStream& request, const TokenStream& body) {
  static constinit const LazyTemplate provide_method(R"(
    #krate::#private::provide_method! { self, #request, {
      #body
    } }
  )");
  TokenStream krate = crate_root();
  TokenStream priv = private_token();
  return provide_method.expand({{"krate", krate}, {"private", priv}, {"request", request}, {"body", body}});
}

// The arm of one variant: its backtrace, after what its source provides.
TokenStream variant_arm(const tree::Generics& generics, const Variant& variant, const TokenStream& ty,
                        const TokenStream& request) {
  static constinit const LazyTemplate no_backtrace(R"(
    #ty::#ident {..} => {}
  )");
  static constinit const LazyTemplate source_then_own(R"(
    #ty::#ident { #backtrace: backtrace, #source: source, .. } => {
      use #krate::#private::FaultrixProvide as _;
      #source_provide
      #self_provide
    }
  )");
  static constinit const LazyTemplate source_only(R"(
    #ty::#ident {#backtrace: source, ..} => {
      use #krate::#private::FaultrixProvide as _;
      #source_provide
    }
  )");
  static constinit const LazyTemplate own_only(R"(
    #ty::#ident {#backtrace: backtrace, ..} => {
      #self_provide
    }
  )");

  TokenStream ident;
  ident.append_tree(variant.ident);
  const Field* backtrace = variant.backtrace_field();
  if (backtrace == nullptr) return no_backtrace.expand({{"ty", ty}, {"ident", ident}});
  const Field* source = variant.source_field();
  TokenStream backtrace_member = backtrace->member.to_tokens();
  TokenStream krate = crate_root();
  TokenStream priv = private_token();
  // The arm binds references: the bindings need no `&`.
  TokenStream no_borrow;
  TokenStream source_var;
  source_var.ident("source");
  TokenStream backtrace_var;
  backtrace_var.ident("backtrace");

  // One field that is both the source and the backtrace is bound once and
  // only forwarded to: binding it under two names would not compile.
  if (source != nullptr && source->member == backtrace->member) {
    TokenStream source_provide =
        provide_from_source(*source, no_borrow, source_var, request, backtrace->member.span());
    return source_only.expand({{"ty", ty},
                               {"ident", ident},
                               {"backtrace", backtrace_member},
                               {"krate", krate},
                               {"private", priv},
                               {"source_provide", source_provide}});
  }
  TokenStream self_provide = provide_backtrace(generics, *backtrace, backtrace_var, request);
  // A backtrace recognised by its type comes after whatever the source
  // provides; one marked #[backtrace] is this variant's own and is offered
  // alone.
  if (source != nullptr && backtrace->attrs.backtrace == nullptr) {
    TokenStream source_member = source->member.to_tokens();
    TokenStream source_provide =
        provide_from_source(*source, no_borrow, source_var, request, source->member.span());
    return source_then_own.expand({{"ty", ty},
                                   {"ident", ident},
                                   {"backtrace", backtrace_member},
                                   {"source", source_member},
                                   {"krate", krate},
                                   {"private", priv},
                                   {"source_provide", source_provide},
                                   {"self_provide", self_provide}});
  }
  return own_only.expand(
      {{"ty", ty}, {"ident", ident}, {"backtrace", backtrace_member}, {"self_provide", self_provide}});
}

}  // namespace fx::expand_provide_detail

namespace fx {

// Written only when the host says it can provide (the proc-macro always
// does: the runtime's macros decide for the compiler at hand).

TokenStream provide_method(const Struct& input) {
  using namespace expand_provide_detail;
  static constinit const LazyTemplate forwarding(R"(
    use #krate::#private::FaultrixProvide as _;
    #source_provide
    #self_provide
  )");

  const Field* backtrace = input.backtrace_field();
  if (backtrace == nullptr || !Context::current().can_provide()) return TokenStream();
  TokenStream request = request_ident();
  TokenStream own_ref;
  own_ref.punct('&', Spacing::Alone);
  own_ref.append(self_member(backtrace->member));
  TokenStream self_provide = provide_backtrace(*input.generics, *backtrace, own_ref, request);

  const Field* source = input.source_field();
  if (source == nullptr) return method(request, self_provide);
  // The source is asked first, so that a backtrace captured deeper in the
  // chain wins over the one captured here.
  Span at = source->member.span();
  TokenStream borrow;
  borrow.punct('&', Spacing::Alone, at);
  TokenStream source_provide =
      provide_from_source(*source, borrow, self_member(source->member, at), request, at);
  // One field that is both: the source provides its own backtrace.
  if (source->member == backtrace->member) self_provide = TokenStream();
  TokenStream krate = crate_root();
  TokenStream priv = private_token();
  TokenStream body = forwarding.expand({{"krate", krate},
                                        {"private", priv},
                                        {"source_provide", source_provide},
                                        {"self_provide", self_provide}});
  return method(request, body);
}

TokenStream provide_method(const Enum& input, const TokenStream& ty) {
  using namespace expand_provide_detail;
  static constinit const LazyTemplate dispatch(R"(
    #[allow(deprecated)]
    match self {
      #arms
    }
  )");
  if (!input.has_backtrace() || !Context::current().can_provide()) return TokenStream();
  TokenStream request = request_ident();
  TokenStream arms;
  for (const Variant& variant : input.variants)
    arms.append(variant_arm(*input.generics, variant, ty, request));
  return method(request, dispatch.expand({{"arms", arms}}));
}

}  // namespace fx
