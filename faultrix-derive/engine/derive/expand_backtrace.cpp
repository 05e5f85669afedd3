// Backtrace fields in generated code: the check that a #[backtrace] field
// holds a backtrace, and how generated code reaches the backtrace a field
// holds.
//
// Only the source field may carry the attribute for another reason (it then
// forwards to the source's own backtrace); any other marked field must
// have a type the runtime's `BacktraceType` is implemented for, which only
// backtrace types are, so a type alias of one is accepted as the type it
// names. How that is checked depends on whether the type names one of the
// item's type or const parameters (or `Self`):
//
// - a type that names none is checked by an item of its own,
//   `const _: () = <FieldType as <root>::__private21::BacktraceField>::CHECK;`
//   (`BacktraceField` is the trait's name in the private module), whose
//   tokens sit at the attribute: any other type is an error there, on every
//   compiler, worded by the trait alone. The same predicate in the error
//   impl's where clause would be checked there too, but as a bound that
//   names no parameter, which rustc reports with a note about an unstable
//   feature, and which the user's documentation would show; and a bound
//   that names one of the item's lifetimes is not checked at all, so the
//   impl would silently not apply. The item's lifetimes exist only inside
//   its impls, so the check writes each of them as `'static` (see
//   `lifetimes_as_static`);
// - a type that names one only exists inside the impls, and whether it is
//   a backtrace may depend on the parameters: the error impl gets the
//   predicate `FieldType: <root>::__private21::BacktraceField` at the
//   attribute, which makes the impl conditional on it, like every other
//   inferred bound.
//
// Where the written type shows the backtrace (`Backtrace`, behind `Box` or
// `Arc`, or an `Option` of one of these) generated code reaches it
// directly. Where it does not (an alias, a type parameter), only the
// compiler knows whether the field is optional: a type that names a
// parameter is asked through the trait, which its bound guarantees; any
// other through the runtime's `BacktraceOf` and `CaptureInto`, whose
// methods do nothing for a type that is no backtrace, so that its check
// reports it once rather than every method that reaches the field again.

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

// Whether the identifier `word` is the name of one of the item's lifetime
// parameters (`lifetime`, for the name after a `'`) or of one of its type
// or const parameters.
bool is_item_param(const Token& word, bool lifetime, const tree::Generics& generics) {
  Str name = strip_raw_prefix(word.text);
  for (const tree::GenericParam& p : generics.params) {
    if ((p.kind == tree::GenericParam::Kind::Lifetime) == lifetime && p.ident != nullptr &&
        strip_raw_prefix(p.ident->text) == name) {
      return true;
    }
  }
  return false;
}

// Whether the written type names one of the item's type or const
// parameters or `Self`, anywhere in its tokens: whether it is a backtrace
// may then depend on them. A word that merely spells a parameter's name
// (`module::T`) counts too, which keeps the type inside the impls, where
// it means the same. A lifetime does not count: see `lifetimes_as_static`.
bool names_type_param(const tree::Type& ty, const tree::Generics& generics) {
  for (const Token* t = ty.tokens.begin; t != ty.tokens.end; ++t) {
    if (!t->is_ident()) continue;
    if (strip_raw_prefix(t->text) == "Self") return true;
    // A lifetime is a joint `'` and its name.
    if (t != ty.tokens.begin && t[-1].is_punct('\'')) continue;
    if (is_item_param(*t, false, generics)) return true;
  }
  return false;
}

// Writes each of the item's lifetimes in `ty` (a copy of a field type that
// names no type or const parameter) as `'static`, so that the check item,
// outside the impls, can name the type. The check still says whether the
// field's own type is a backtrace, whatever its lifetimes: the runtime
// trait is implemented only for types that hold no lifetime, with no
// where clause, and rustc selects an impl regardless of lifetimes, so
// whether a type implements it never depends on them; `'static` outlives
// every lifetime, so the copy meets every bound between the item's
// lifetimes. `'_` and lifetimes the type declares itself (`for<'b>`) are
// left as written: they mean the same outside the impls, and `'_` in a
// function pointer's arguments stands for a lifetime of its own, which
// `'static` would not.
void lifetimes_as_static(TokenStream& ty, const tree::Generics& generics) {
  Vec<Token>& entries = ty.mutable_entries();
  for (size_t i = 1; i < entries.size(); ++i) {
    Token& t = entries[i];
    if (t.is_ident() && entries[i - 1].is_punct('\'') && is_item_param(t, true, generics)) t.text = "static";
  }
}

}  // namespace fx::expand_backtrace_detail

namespace fx {

BacktraceAccess backtrace_access(const Field& field, const tree::Generics& generics) {
  using namespace expand_backtrace_detail;
  if (const tree::Type* inner = type_parameter_of_option(*field.ty)) {
    if (type_is_backtrace(*inner)) return BacktraceAccess::Optional;
    if (shows_shared_backtrace(*inner)) return BacktraceAccess::OptionalShared;
  } else if (type_is_backtrace(*field.ty) || shows_shared_backtrace(*field.ty)) {
    return BacktraceAccess::Plain;
  }
  return names_type_param(*field.ty, generics) ? BacktraceAccess::ThroughBound
                                               : BacktraceAccess::ThroughLookup;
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

void check_backtrace_fields(const tree::Generics& generics, const Vec<Field>& fields, const Field* source,
                            InferredBounds& bounds, TokenStream& checks) {
  using namespace expand_backtrace_detail;
  static constinit const LazyTemplate check(R"(
    const _: () = <#ty as #krate::#private::BacktraceField>::CHECK;
  )");
  for (const Field& field : fields) {
    if (field.attrs.backtrace == nullptr || (source != nullptr && source->member == field.member)) continue;
    if (names_type_param(*field.ty, generics)) {
      insert_backtrace_bound(field, bounds);
      continue;
    }
    // The whole item is reported at the attribute, its path resolved at
    // the call site like the bound's, the type's names where it is written.
    Span attr = field.attrs.backtrace->path.first_span();
    Span span = resolved_at(attr, Span::call_site());
    TokenStream ty = located_at(field.ty->tokens, attr);
    lifetimes_as_static(ty, generics);
    TokenStream krate = crate_root(span);
    TokenStream priv = private_token();
    check.expand_into(checks, {{"ty", ty}, {"krate", krate}, {"private", priv}}, span);
  }
}

}  // namespace fx
