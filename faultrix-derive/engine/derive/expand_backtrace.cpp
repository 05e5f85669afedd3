// The check that a #[backtrace] field holds a backtrace. Only the source
// field may carry the attribute for another reason (it then forwards to the
// source's own backtrace); for any other marked field the error impl gets
// the predicate `FieldType: <root>::__private21::BacktraceField`, which
// only backtrace types satisfy. A field of another type is thus an error at
// its attribute on every compiler (a bound naming no type parameter is
// checked where it is written), a type alias of a backtrace is accepted as
// the type it names, and a field type that names a type parameter makes
// the impl conditional on it, like every other inferred bound.

#include "base/str.h"
#include "derive/expand.h"
#include "derive/generics.h"
#include "tokens/context.h"
#include "tokens/quote.h"

namespace fx::expand_backtrace_detail {

// A copy of `tokens` reported at `at`, each token still resolving where it
// was written.
TokenStream located_at(TokenRange tokens, Span at) {
  TokenStream out;
  out.append(tokens);
  Vec<Token>& entries = out.mutable_entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    Token& t = entries[i];
    t.span = resolved_at(at, t.span);
    if (t.is_group()) {
      t.span_open = resolved_at(at, t.span_open);
      t.span_close = resolved_at(at, t.span_close);
    }
  }
  return out;
}

}  // namespace fx::expand_backtrace_detail

namespace fx {

void insert_backtrace_bounds(const Vec<Field>& fields, const Field* source, InferredBounds& bounds) {
  using namespace expand_backtrace_detail;
  static const Template bound(R"(
    #krate::#private::BacktraceField
  )");
  for (const Field& field : fields) {
    if (field.attrs.backtrace == nullptr || (source != nullptr && source->member == field.member)) continue;
    Span attr = field.attrs.backtrace->path.first_span();
    // The runtime path resolves at the call site, so it means the same in
    // every edition.
    Span span = resolved_at(attr, Span::call_site());
    TokenStream krate = crate_root(span);
    TokenStream priv = private_token();
    bounds.insert(located_at(field.ty->tokens, attr),
                  bound.expand({{"krate", krate}, {"private", priv}}, span));
  }
}

}  // namespace fx
