// Backtrace fields in generated code: the check that a #[backtrace] field
// holds a backtrace, and how generated code reaches the backtrace a field
// holds.
//
// Only the source field may carry the attribute for another reason (it then
// forwards to the source's own backtrace); for any other marked field the
// error impl gets the predicate `FieldType: <root>::__private21::BacktraceField`,
// which only backtrace types satisfy. A field of another type is thus an
// error at its attribute on every compiler (a bound naming no type
// parameter is checked where it is written), a type alias of a backtrace is
// accepted as the type it names, and a field type that names a type
// parameter makes the impl conditional on it, like every other inferred
// bound.
//
// Where the written type shows the backtrace (`Backtrace`, behind `Box` or
// `Arc`, or an `Option` of one of these) generated code reaches it
// directly. Where it does not (an alias, a type parameter), only the
// compiler knows whether the field is optional, so generated code asks the
// field's `BacktraceField` impl, which the bound above guarantees.

#include "base/fail.h"
#include "base/str.h"
#include "derive/expand.h"
#include "derive/generics.h"
#include "derive/prop.h"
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

// `Box<Backtrace>` or `Arc<Backtrace>`, the inner type a backtrace by its
// path (which a bound then confirms for a marked field).
bool shows_shared_backtrace(const tree::Type& ty) {
  const tree::Type* inner = type_argument_of(ty, "Box");
  if (inner == nullptr) inner = type_argument_of(ty, "Arc");
  return inner != nullptr && type_is_backtrace(*inner);
}

}  // namespace fx::expand_backtrace_detail

namespace fx {

BacktraceAccess backtrace_access(const Field& field) {
  using namespace expand_backtrace_detail;
  if (const tree::Type* inner = type_parameter_of_option(*field.ty)) {
    if (type_is_backtrace(*inner)) return BacktraceAccess::Optional;
    return shows_shared_backtrace(*inner) ? BacktraceAccess::OptionalShared : BacktraceAccess::ThroughRuntime;
  }
  bool shows = type_is_backtrace(*field.ty) || shows_shared_backtrace(*field.ty);
  return shows ? BacktraceAccess::Plain : BacktraceAccess::ThroughRuntime;
}

void insert_backtrace_bound(const Field& field, InferredBounds& bounds) {
  using namespace expand_backtrace_detail;
  static constinit const LazyTemplate bound(R"(
    #krate::#private::BacktraceField
  )");
  if (field.attrs.backtrace == nullptr)
    internal_error("insert_backtrace_bound: the field has no #[backtrace]");
  Span attr = field.attrs.backtrace->path.first_span();
  // The runtime path resolves at the call site, so it means the same in
  // every edition.
  Span span = resolved_at(attr, Span::call_site());
  TokenStream krate = crate_root(span);
  TokenStream priv = private_token();
  bounds.insert(located_at(field.ty->tokens, attr),
                bound.expand({{"krate", krate}, {"private", priv}}, span));
}

void insert_backtrace_bounds(const Vec<Field>& fields, const Field* source, InferredBounds& bounds) {
  for (const Field& field : fields) {
    if (field.attrs.backtrace == nullptr || (source != nullptr && source->member == field.member)) continue;
    insert_backtrace_bound(field, bounds);
  }
}

}  // namespace fx
