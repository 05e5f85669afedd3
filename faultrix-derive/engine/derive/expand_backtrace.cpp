// The check that a #[backtrace] field holds a backtrace. Only the source
// field may carry the attribute for another reason (it then forwards to the
// source's own backtrace); any other marked field is passed to a runtime
// function that accepts backtrace types alone, so a field of another type is
// an error at its attribute on every compiler, and a type alias of a
// backtrace is accepted as the type it names.

#include "derive/expand.h"
#include "tokens/quote.h"
#include "tokens/str.h"

namespace fx {

TokenStream backtrace_checks(const ImplHeader& header, const Vec<Field>& fields, const Field* source) {
  // A function over the item's generics, so that a field type naming them
  // is checked as declared. Its tokens point at the attribute and resolve at
  // the call site, so the runtime path means the same in every edition.
  static const Template check(R"(
    #[allow(dead_code, clippy::extra_unused_lifetimes, clippy::extra_unused_type_parameters,
            clippy::needless_lifetimes)]
    const _: () = {
      fn check #impl_generics (field: &#field_ty) #where_clause {
        ::faultrix::#private::backtrace_field(field);
      }
    };
  )");
  TokenStream out;
  for (const Field& field : fields) {
    if (field.attrs.backtrace == nullptr || (source != nullptr && source->member == field.member)) continue;
    Span at = resolved_at(field.attrs.backtrace->path.first_span(), Span::call_site());
    TokenStream field_ty;
    field_ty.append(field.ty->tokens);
    TokenStream priv = private_token();
    check.expand_into(out,
                      {{"impl_generics", header.split.impl_generics},
                       {"field_ty", field_ty},
                       {"where_clause", header.split.where_clause},
                       {"private", priv}},
                      at);
  }
  return out;
}

}  // namespace fx
