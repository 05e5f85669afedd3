// Fields in generated code: the pattern that binds every field of a struct
// or variant to a local, the names of those locals, `self.member`, and the
// recognition of `Option<T>` field types.

#include "base/fail.h"
#include "base/str.h"
#include "base/vec.h"
#include "derive/expand.h"
#include "tokens/span.h"

namespace fx::expand_fields_detail {

// Where a field bound under its own name resolves: at its member, or at
// the message for a field that only a width or precision names (a format
// string cannot write a raw name, so that name is never raw).
Span own_name_context(const Field& field) {
  return field.named_by_count_only ? field.count_context : field.member.span();
}

}  // namespace fx::expand_fields_detail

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

String internal_local_text(const MemberUnraw& member) {
  return "__self_" + String(member.ident().stripped());
}

void field_local(const Field& field, TokenStream& out) {
  const MemberUnraw& member = field.member;
  if (field_has_internal_local(field)) {
    out.ident(internal_local_text(member), mixed_site());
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
    out.ident(internal_local_text(member), resolved_at(location, mixed_site()));
    return;
  }
  out.ident(member.local_text(), resolved_at(location, expand_fields_detail::own_name_context(field)));
}

TokenStream self_member(const MemberUnraw& member, Span span) {
  TokenStream out;
  out.ident("self");
  out.punct('.', Spacing::Alone, span);
  member.to_tokens(out);
  return out;
}

const tree::Type* type_argument_of(const tree::Type& written, Str name) {
  // Only the last segment is looked at: `Option<T>`, `core::option::Option<T>`
  // and a user's re-export all count, also when a macro substituted them.
  // Referenced and parenthesised types never do.
  const tree::Type& ty = tree::ungrouped(written);
  if (ty.kind != tree::Type::Kind::Path || ty.path.segments.empty()) return nullptr;
  const tree::PathSegment& last = ty.path.segments.back();
  if (last.ident == nullptr || !last.ident->is_ident(name)) return nullptr;
  if (last.args_kind != tree::PathSegment::Args::Angle || last.args.size() != 1) return nullptr;
  const tree::GenericArgument& arg = last.args.front();
  if (arg.kind != tree::GenericArgument::Kind::Type || arg.type == nullptr) return nullptr;
  return arg.type;
}

const tree::Type* type_parameter_of_option(const tree::Type& ty) { return type_argument_of(ty, "Option"); }

bool type_is_option(const tree::Type& ty) { return type_parameter_of_option(ty) != nullptr; }

TokenStream unoptional_type(const tree::Type& ty) {
  const tree::Type* inner = type_parameter_of_option(ty);
  TokenStream out;
  out.append((inner != nullptr ? *inner : ty).tokens);
  return out;
}

TokenStream fields_pat(const Vec<Field>& fields) {
  TokenStream inner;
  if (fields.empty()) {
    TokenStream out;
    out.group(Delimiter::Brace, inner);
    return out;
  }
  bool named = fields.front().member.is_named();
  for (size_t i = 0; i < fields.size(); ++i) {
    const MemberUnraw& member = fields[i].member;
    if (member.is_named() != named) {
      internal_error("fields_pat: named and positional members in one container");
    }
    if (i != 0) inner.punct(',', Spacing::Alone);
    if (field_has_internal_local(fields[i])) {
      // `member: local`.
      member.to_tokens(inner);
      inner.punct(':', Spacing::Alone);
    }
    // Otherwise named: field shorthand, the local form of the name is both
    // the field and the binding, which keeps keyword-named fields (r#type)
    // valid.
    field_local(fields[i], inner);
  }
  TokenStream out;
  out.group(named ? Delimiter::Brace : Delimiter::Parenthesis, inner);
  return out;
}

}  // namespace fx
