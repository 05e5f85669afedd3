// The driver and the generators. A struct and an enum each have their own
// generator (expand_struct.cpp, expand_enum.cpp); what both write lives in
// one place each: the impl headers (expand.cpp), a message's `Display::fmt`
// body (expand_display.cpp), `source` (expand_source.cpp), `provide`
// (expand_provide.cpp), `From` (expand_from.cpp), and the field patterns
// (expand_fields.cpp). The generators read the model (ast.h) and never the
// other way round.
#pragma once

#include "base/str.h"
#include "base/vec.h"
#include "derive/ast.h"
#include "derive/field_local.h"
#include "derive/generics.h"
#include "derive/private.h"
#include "syntax/diagnostic.h"
#include "syntax/tree.h"

namespace fx {

// Never fails: a diagnostic becomes the fallback output. With `refused`,
// the parser refused the item's body with that error and `item` holds only
// its head: the output is that error's fallback, naming the runtime through
// the item's crate root like every other output.
TokenStream derive(const tree::DeriveInput& item, const Diagnostic* refused = nullptr);
Result<TokenStream> try_expand(const tree::DeriveInput& item);

// The identifier at its own location, resolved at the call site.
void call_site_ident(const Token& ident, TokenStream& out);
TokenStream call_site_ident(const Token& ident);
TokenStream impl_struct(const Struct& input);
TokenStream impl_enum(const Enum& input);

// What the header of every impl of the item names: its generics as an
// impl declares and as its type names them, and the type's name.
struct ImplHeader {
  SplitGenerics split;
  TokenStream ty;
};
ImplHeader impl_header(const tree::Generics& generics, const Token& ident);

// `impl ... <root>::__private21::Error for Ty<...> where ... { body }`,
// with the attributes every generated impl carries.
void error_impl(const ImplHeader& header, const TokenStream& where_clause, const TokenStream& body,
                TokenStream& out);
// `impl ... ::core::fmt::Display for Ty<...> where ... { fmt }`, the method's
// attributes and body given.
void display_impl(const ImplHeader& header, const TokenStream& where_clause, const TokenStream& fmt_attrs,
                  const TokenStream& fmt_body, TokenStream& out);
// The error impl of a derived struct or enum: `error_impl` with the item's
// where clause augmented by `error_bounds` and, for a generic item, by
// `Self: Debug + Display` (every `Error` implementor must be both, which
// for a generic item holds only under the bounds its parameters satisfy).
void derived_error_impl(const tree::Generics& generics, const ImplHeader& header,
                        InferredBounds& error_bounds, const TokenStream& methods, TokenStream& out);

// The formatting trait's path, "::core::fmt::<Name>", call-site spans.
void trait_to_tokens(Trait t, TokenStream& out);
TokenStream trait_to_tokens(Trait t);
// `__formatter`, the formatter parameter of a generated `fmt` method, at the
// mixed site: a field bound under the same name (the user may call a field
// anything) then neither shadows the parameter nor is shadowed by it.
TokenStream formatter_ident();
// The statements of a `Display::fmt` body for a message (write_str, or
// write! with its arguments, inside a match of the local bindings).
void display_to_tokens(const Display& display, TokenStream& out);
TokenStream display_to_tokens(const Display& display);

// `source`: the method of a struct or an enum; empty when there is no
// source to return.
TokenStream source_method(const Struct& input, InferredBounds& error_bounds);
TokenStream source_method(const Enum& input, const TokenStream& ty, InferredBounds& error_bounds);

// `provide`: the method of a struct or an enum; empty without a backtrace
// or when the compiler cannot take a `provide` method.
TokenStream provide_method(const Struct& input);
TokenStream provide_method(const Enum& input, const TokenStream& ty);

// The `From` impl, with its allow attribute, for the container whose
// #[from] field is `from_field`; `constructor` is what the initializer
// follows (`S` for a struct, `E::V` for a variant); `backtrace_field` is
// the container's backtrace field when it is another field.
TokenStream from_impl(const tree::Generics& generics, const ImplHeader& header,
                      const TokenStream& constructor, const Field& from_field, const Field* backtrace_field);
// The braced initializer of that conversion, from `source_var`.
TokenStream from_initializer(const tree::Generics& generics, const Field& from_field,
                             const Field* backtrace_field, const TokenStream& source_var);

// How generated code reaches the backtrace a backtrace field holds, as far
// as the field's written type shows it: `Plain` for `Backtrace` and
// `Box`/`Arc<Backtrace>` (a reference to the field coerces to
// `&Backtrace`), `Optional` for `Option<Backtrace>`, `OptionalShared` for
// an `Option` of `Box`/`Arc<Backtrace>` (a capture must be converted to fill
// it). For every other type the runtime's `BacktraceType` impl says whether
// and where it holds one: `ThroughBound` where the type names one of the
// item's type or const parameters (`generics`) or `Self`, whose bound
// guarantees the impl, so generated code calls the trait; `ThroughLookup`
// for any other type (an alias, which may name the item's lifetimes),
// reached through the runtime's wrappers, which do nothing where
// the type is no backtrace (its check reports it).
enum class BacktraceAccess { Plain, Optional, OptionalShared, ThroughBound, ThroughLookup };
BacktraceAccess backtrace_access(const Field& field, const tree::Generics& generics);

// Checks that each #[backtrace] field among `fields` other than `source`
// holds a backtrace, reported at the attribute: the bound for the error
// impl's where clause where its type names one of the item's type or const
// parameters or `Self`, otherwise an item of its own, appended to `checks`.
void check_backtrace_fields(const tree::Generics& generics, const Vec<Field>& fields, const Field* source,
                            InferredBounds& bounds, TokenStream& checks);
// The bound for one #[backtrace] field.
void insert_backtrace_bound(const Field& field, InferredBounds& bounds);

// Field patterns and types.
TokenStream fields_pat(const Vec<Field>& fields);
// The one type argument of a path type whose last segment is `name<T>`
// (`Option<T>`, `std::sync::Arc<T>`), or null.
const tree::Type* type_argument_of(const tree::Type& ty, Str name);
const tree::Type* type_parameter_of_option(const tree::Type& ty);
bool type_is_option(const tree::Type& ty);
TokenStream unoptional_type(const tree::Type& ty);
// `self.member`, the `.` at `span` (`self` stays at the call site, where the
// method's `self` parameter is).
TokenStream self_member(const MemberUnraw& member, Span span = Span::call_site());

}  // namespace fx
