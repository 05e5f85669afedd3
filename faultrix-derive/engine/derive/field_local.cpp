// The local each field is bound to, and where its name resolves.
#include "derive/field_local.h"

#include "base/str.h"
#include "tokens/span.h"

namespace fx::field_local_detail {

// Where a field bound under its own name resolves: at its member, or at
// the message for a field that only a width or precision names (a format
// string cannot write a raw name, so that name is never raw).
Span own_name_context(const Field& field) {
  return field.named_by_count_only ? field.count_context : field.member.span();
}

String internal_local_text(const MemberUnraw& member) {
  return "__self_" + String(member.ident().stripped());
}

}  // namespace fx::field_local_detail

namespace fx {

// A named field gets an internal local unless the message's arguments name
// it bare. A field may be called like anything that is in scope where the
// type is declared: a unit struct, a unit or tuple variant (`Some`, `None`,
// `Ok`, `Err`), a constant. A pattern binding of that name is a path
// pattern, not a new local, so `let Self { Some, .. } = self;` cannot
// compile, and no form of binding under that name can. The internal local
// is at the mixed site: no user token sees it and it never resolves to an
// item. A field the arguments name bare (`"{}", code + 1`) must keep its
// own name for those arguments to find it; such a name is a local in the
// user's own code already.
bool field_has_internal_local(const Field& field) { return field.member.is_named() && !field.named_in_args; }

void field_local(const Field& field, TokenStream& out) {
  const MemberUnraw& member = field.member;
  if (field_has_internal_local(field)) {
    out.ident(field_local_detail::internal_local_text(member), mixed_site());
    return;
  }
  if (field.named_by_count_only) {
    out.ident(member.ident().stripped(), resolved_at(member.span(), field.count_context));
    return;
  }
  if (member.is_named()) {
    member.to_tokens(out);
    return;
  }
  // "_N" carries the member's span, so that a type error about the binding
  // points at the field.
  out.ident(positional_local_name(member.index()), member.span());
}

void field_local(const Field& field, Span location, TokenStream& out) {
  const MemberUnraw& member = field.member;
  if (field_has_internal_local(field)) {
    out.ident(field_local_detail::internal_local_text(member), resolved_at(location, mixed_site()));
    return;
  }
  out.ident(member.local_text(), resolved_at(location, field_local_detail::own_name_context(field)));
}

}  // namespace fx
