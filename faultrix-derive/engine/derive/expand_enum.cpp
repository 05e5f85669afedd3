// Code generation for an enum: the error-trait impl whose `source` and
// `provide` match on the variant, the `Display` impl with one arm per
// variant, and one `From` impl per variant with a #[from] field. Arms and
// impls follow the declaration order of the variants.

#include "base/fail.h"
#include "base/opt.h"
#include "base/str.h"
#include "derive/expand.h"
#include "derive/generics.h"
#include "tokens/quote.h"

namespace fx::expand_enum_detail {

TokenStream display_arm(const TokenStream& ty, const Variant& variant) {
  static constinit const LazyTemplate arm(R"(
    #ty::#ident #pat => #display,
  )");
  static constinit const LazyTemplate braced_arm(R"(
    #ty::#ident #pat => {
      #display
    },
  )");
  static constinit const LazyTemplate fmt_call(R"(
    #path(#vars #formatter)
  )");
  static constinit const LazyTemplate transparent_display(R"(
    ::core::fmt::Display::fmt(#only, #formatter)
  )");

  TokenStream display;
  bool braced = false;
  if (variant.attrs.display) {
    const Display& message = *variant.attrs.display;
    display = display_to_tokens(message);
    // The recursion-warning item must be a statement ahead of the
    // formatting expression.
    braced = message.formats_self;
  } else if (variant.attrs.fmt) {
    TokenStream path;
    path.append(variant.attrs.fmt->path);
    TokenStream vars;
    for (const Field& field : variant.fields) {
      field_local(field, vars);
      vars.punct(',', Spacing::Alone);
    }
    display = fmt_call.expand({{"path", path}, {"vars", vars}, {"formatter", formatter_ident()}});
  } else if (variant.attrs.transparent) {
    TokenStream only;
    field_local(variant.fields.at(0), only);
    display = transparent_display.expand({{"only", only}, {"formatter", formatter_ident()}});
  } else {
    internal_error("impl_enum: a variant without a message reached the Display impl");
  }
  TokenStream ident;
  ident.append_tree(variant.ident);
  TokenStream pat = fields_pat(variant.fields);
  return (braced ? braced_arm : arm)
      .expand({{"ty", ty}, {"ident", ident}, {"pat", pat}, {"display", display}});
}

}  // namespace fx::expand_enum_detail

namespace fx {

TokenStream impl_enum(const Enum& input) {
  using namespace expand_enum_detail;
  // A message's bindings take their names from fields (`__display_URL`),
  // whose naming the user answers for at the field: non_snake_case is
  // allowed where the bindings are made.
  static constinit const LazyTemplate fmt_body(R"(
    #[allow(unused_variables, deprecated, non_snake_case, clippy::used_underscore_binding)]
    match #void_deref self {
      #display_arms
    }
  )");

  const tree::Generics& generics = *input.generics;
  ImplHeader header = impl_header(generics, *input.ident);
  TokenStream out;
  // The impls are written into `made`; everything else made here is a
  // temporary, and the call keeps `made` alone.
  TempScope scope;
  InferredBounds error_bounds;
  TokenStream methods = source_method(input, header.ty, error_bounds);
  methods.append(provide_method(input, header.ty));
  TokenStream checks;
  for (const Variant& variant : input.variants) {
    check_backtrace_fields(generics, variant.fields, variant.source_field(), error_bounds, checks);
  }
  TokenStream made;
  derived_error_impl(generics, header, error_bounds, methods, made);

  if (input.has_display()) {
    InferredBounds display_bounds;
    for (const Variant& variant : input.variants) {
      insert_display_bounds(variant.attrs, variant.fields, display_bounds);
    }
    TokenStream body;
    {
      // The arms are copied into the body, so they go once it is written.
      TempScope arms_scope;
      TokenStream arms;
      for (const Variant& variant : input.variants) {
        // An arm takes a few hundred temporaries to build and keeps only
        // its tokens, so a large enum's memory follows its output, not its
        // temporaries.
        TempScope arm_scope;
        append_kept(arms, display_arm(header.ty, variant), arm_scope);
      }
      // An enum without variants has no value to match on: `match *self {}`
      // is how the uninhabited case type-checks.
      TokenStream void_deref;
      if (input.variants.empty()) void_deref.punct('*', Spacing::Alone);
      append_kept(body, fmt_body.expand({{"void_deref", void_deref}, {"display_arms", arms}}), arms_scope);
    }
    display_impl(header, display_bounds.augment_where_clause(generics), TokenStream(), body, made);
  }

  for (const Variant& variant : input.variants) {
    const Field* from_field = variant.from_field();
    if (from_field == nullptr) continue;
    TokenStream constructor = header.ty;
    constructor.puncts("::");
    constructor.append_tree(variant.ident);
    made.append(from_impl(generics, header, constructor, *from_field, variant.distinct_backtrace_field()));
  }
  made.append(checks);
  append_kept(out, move(made), scope);
  return out;
}

}  // namespace fx
