// The driver and the generators.
#pragma once

#include "derive/ast.h"
#include "syntax/diagnostic.h"
#include "syntax/tree.h"
#include "tokens/str.h"
#include "tokens/vec.h"

namespace fx {

// Never fails: a diagnostic becomes the fallback output.
TokenStream derive(const tree::DeriveInput& item);
Result<TokenStream> try_expand(const tree::DeriveInput& item);

// The identifier at its own location, resolved at the call site.
void call_site_ident(const Token& ident, TokenStream& out);
TokenStream call_site_ident(const Token& ident);
// Appends the private module's name "__private21".
void private_token(TokenStream& out);
TokenStream private_token();
extern const char* const kPrivate;

TokenStream impl_struct(const Struct& input);
TokenStream impl_enum(const Enum& input);

// Shared by both generators.
TokenStream fields_pat(const Vec<Field>& fields);
TokenStream from_initializer(const Field& from_field, const Field* backtrace_field,
                             const TokenStream& source_var);
const tree::Type* type_parameter_of_option(const tree::Type& ty);
bool type_is_option(const tree::Type& ty);
TokenStream unoptional_type(const tree::Type& ty);
// The local a field is bound to by `fields_pat`: the member's local form for
// a named field, "_N" at the member's span for the field at position N.
void field_local(const MemberUnraw& member, TokenStream& out);
// The `From` impl, with its allow attribute, for the container whose
// #[from] field is `from_field`; `constructor` is what the initializer
// follows (`S` for a struct, `E::V` for a variant); `backtrace_field` is
// the container's backtrace field when it is another field.
TokenStream from_impl(const tree::Generics& generics, const tree::SplitGenerics& split, const TokenStream& ty,
                      const TokenStream& constructor, const Field& from_field, const Field* backtrace_field);

}  // namespace fx
