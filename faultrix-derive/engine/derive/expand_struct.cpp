// Code generation for a struct: the error-trait impl (with `source` and
// `provide` where the fields call for them), the `Display` impl when the
// struct has a message or is transparent, and the `From` impl of a #[from]
// field.

#include "base/str.h"
#include "derive/expand.h"
#include "derive/generics.h"
#include "tokens/quote.h"

namespace fx::expand_struct_detail {

// The body of `Display::fmt`.
TokenStream display_body(const Struct& input) {
  static constinit const LazyTemplate transparent_display(R"(
    ::core::fmt::Display::fmt(&self.#member, #formatter)
  )");
  static constinit const LazyTemplate message_display(R"(
    #[allow(unused_variables, deprecated)]
    let Self #pat = self;
    #display
  )");
  if (input.attrs.transparent) {
    TokenStream member = input.fields.at(0).member.to_tokens();
    return transparent_display.expand({{"member", member}, {"formatter", formatter_ident()}});
  }
  const Display& message = *input.attrs.display;
  TokenStream pat = fields_pat(input.fields);
  TokenStream tokens = display_to_tokens(message);
  return message_display.expand({{"pat", pat}, {"display", tokens}});
}

}  // namespace fx::expand_struct_detail

namespace fx {

TokenStream impl_struct(const Struct& input) {
  using namespace expand_struct_detail;
  // A message's bindings take their names from fields (`__display_URL`),
  // whose naming the user answers for at the field: non_snake_case is
  // allowed where the bindings are made.
  static constinit const LazyTemplate fmt_attrs(R"(
    #[allow(non_snake_case, clippy::used_underscore_binding)]
  )");

  const tree::Generics& generics = *input.generics;
  ImplHeader header = impl_header(generics, *input.ident);
  InferredBounds error_bounds;
  TokenStream methods = source_method(input, error_bounds);
  methods.append(provide_method(input));

  TokenStream display;
  if (input.attrs.transparent || input.attrs.display) {
    TokenStream body = display_body(input);
    InferredBounds display_bounds;
    insert_display_bounds(input.attrs, input.fields, display_bounds);
    TokenStream where = display_bounds.augment_where_clause(generics);
    display_impl(header, where, fmt_attrs.expand({}), body, display);
  }

  TokenStream from;
  if (const Field* from_field = input.from_field()) {
    from = from_impl(generics, header, header.ty, *from_field, input.distinct_backtrace_field());
  }

  TokenStream checks;
  check_backtrace_fields(generics, input.fields, input.source_field(), error_bounds, checks);
  TokenStream out;
  derived_error_impl(generics, header, error_bounds, methods, out);
  out.append(display);
  out.append(from);
  out.append(checks);
  return out;
}

}  // namespace fx
