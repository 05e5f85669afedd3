// Fields in generated code: the pattern that binds every field of a struct
// or variant to its local, `self.member`, and the recognition of
// `Option<T>` field types.

#include "base/fail.h"
#include "base/str.h"
#include "base/vec.h"
#include "derive/expand.h"
#include "tokens/span.h"

namespace fx {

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
