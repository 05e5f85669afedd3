// Pieces both generators share: the pattern that binds every field of a
// struct or variant to a local, the braced initializer of a `From`
// conversion, and the recognition of `Option<T>` field types.

#include "derive/expand.h"
#include "tokens/context.h"
#include "tokens/fail.h"
#include "tokens/quote.h"
#include "tokens/str.h"
#include "tokens/vec.h"

namespace fx {

void field_local(const MemberUnraw& member, TokenStream& out) {
  if (member.is_named()) {
    member.to_tokens(out);
    return;
  }
  // "_N" carries the member's span, so that a type error about the binding
  // points at the field.
  String name = "_" + to_string(member.index());
  out.ident(name, member.span());
}

const tree::Type* type_parameter_of_option(const tree::Type& written) {
  // Only the last segment is looked at: `Option<T>`, `core::option::Option<T>`
  // and a user's re-export all count, also when a macro substituted them.
  // Referenced and parenthesised types never do.
  const tree::Type& ty = tree::ungrouped(written);
  if (ty.kind != tree::Type::Kind::Path || ty.path.segments.empty()) return nullptr;
  const tree::PathSegment& last = ty.path.segments.back();
  if (last.ident == nullptr || !last.ident->is_ident("Option")) return nullptr;
  if (last.args_kind != tree::PathSegment::Args::Angle || last.args.size() != 1) return nullptr;
  const tree::GenericArgument& arg = last.args.front();
  if (arg.kind != tree::GenericArgument::Kind::Type || arg.type == nullptr) return nullptr;
  return arg.type;
}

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
    // Named: field shorthand, the local form of the name is both the field
    // and the binding, which keeps keyword-named fields (r#type) valid.
    field_local(member, inner);
  }
  TokenStream out;
  out.group(named ? Delimiter::Brace : Delimiter::Parenthesis, inner);
  return out;
}

TokenStream from_initializer(const Field& from_field, const Field* backtrace_field,
                             const TokenStream& source_var) {
  static const Template some_source("::core::option::Option::Some(#source_var)");
  static const Template backtrace_some(
      "#backtrace_member: ::core::option::Option::Some(::faultrix::#private::Backtrace::capture()),");
  static const Template backtrace_from(
      "#backtrace_member: ::core::convert::From::from(::faultrix::#private::Backtrace::capture()),");
  static const Template body("{ #from_member: #source_value, #backtrace_init }");

  TokenStream source_value =
      type_is_option(*from_field.ty) ? some_source.expand({{"source_var", source_var}}) : source_var;
  TokenStream backtrace_init;
  if (backtrace_field != nullptr) {
    TokenStream member = backtrace_field->member.to_tokens();
    TokenStream priv = private_token();
    const Template& form = type_is_option(*backtrace_field->ty) ? backtrace_some : backtrace_from;
    backtrace_init = form.expand({{"backtrace_member", member}, {"private", priv}});
  }
  TokenStream from_member = from_field.member.to_tokens();
  return body.expand(
      {{"from_member", from_member}, {"source_value", source_value}, {"backtrace_init", backtrace_init}});
}

TokenStream from_impl(const tree::Generics& generics, const tree::SplitGenerics& split, const TokenStream& ty,
                      const TokenStream& constructor, const Field& from_field, const Field* backtrace_field) {
  static const Template function(
      "#[allow(clippy::redundant_field_names)] fn from(#source_var: #from_ty) -> Self { #constructor "
      "#from_body }");
  static const Template impl(
      "#[automatically_derived] impl #impl_generics ::core::convert::From<#from_ty> for #ty #ty_generics "
      "#where_clause { #from_function }");
  static const Template allowed("#[allow(deprecated, unused_qualifications, #lifetime_lints)] #from_impl");
  static const Template lifetime_lints("clippy::elidable_lifetime_names, clippy::needless_lifetimes,");

  if (!from_field.attrs.from) internal_error("from_impl: the field has no #[from] attribute");
  // The impl's own tokens point at the #[from] attribute, so that an error
  // about the conversion (a conflicting impl, say) lands there, and resolve
  // at the call site: its paths (`::core::convert::From`) then mean what
  // they mean to the derive, whatever the edition of the user's crate.
  Span span = resolved_at(from_field.attrs.from->span, Span::call_site());
  TokenStream from_ty = unoptional_type(*from_field.ty);
  TokenStream source_var;
  source_var.ident("source", span);
  TokenStream from_body = from_initializer(from_field, backtrace_field, source_var);
  TokenStream from_function = function.expand({{"source_var", source_var},
                                               {"from_ty", from_ty},
                                               {"constructor", constructor},
                                               {"from_body", from_body}});
  // The impl keeps only the item's own where clause: the conversion needs
  // no bound the item does not already state.
  TokenStream from = impl.expand({{"impl_generics", split.impl_generics},
                                  {"from_ty", from_ty},
                                  {"ty", ty},
                                  {"ty_generics", split.ty_generics},
                                  {"where_clause", split.where_clause},
                                  {"from_function", from_function}},
                                 span);
  TokenStream lints = generics.has_lifetime_params() ? lifetime_lints.expand({}) : TokenStream();
  return allowed.expand({{"lifetime_lints", lints}, {"from_impl", from}});
}

}  // namespace fx
