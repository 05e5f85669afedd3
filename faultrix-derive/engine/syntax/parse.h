// The parser: derive inputs whole, and the pieces the derive asks for on
// their own (types, paths, literals). Every function parses at a cursor and
// moves it past what it parsed; on failure the cursor's position is
// unspecified (parse on a fork when you need to back out).
//
// Nesting is bounded: past `kMaxDepth` nested groups or types the parser
// fails with a diagnostic instead of recursing further.
#pragma once

#include <cstdint>

#include "base/str.h"
#include "base/vec.h"
#include "syntax/cursor.h"
#include "syntax/diagnostic.h"
#include "syntax/tree.h"

namespace fx {

constexpr int kMaxDepth = 4096;
// The message for input nested deeper than kMaxDepth; it names the limit.
extern const char* const kTooDeepMessage;
// Whether `error` is that refusal: the input is valid, only deeper than the
// derive goes.
bool is_too_deep(const Diagnostic& error);

// The whole stream as a struct, enum or union definition; nothing may follow.
Result<tree::DeriveInput> parse_derive_input(const TokenStream& input);
// The item's head alone, for when its body cannot be read: attributes,
// visibility, kind, name, generics and where clause. The body's groups are
// skipped unread (the item has no fields or variants) and nothing after
// the where clause is looked at.
Result<tree::DeriveInput> parse_derive_head(const TokenStream& input);

// Outer attributes `#[...]`, as many as follow.
Result<Vec<tree::Attribute>> parse_outer_attributes(Cursor& c);

// A type. `allow_plus`: whether `A + B` bounds may follow a trait object or
// a bare trait path (false where `+` would be ambiguous, as after `as`).
Result<tree::Type> parse_type(Cursor& c, bool allow_plus = true);

// A path in expression position: `a::b`, `Self::new`, `<T as Tr>::f`,
// `f::<u8>`, `crate::x`. Returns the tokens it covers.
Result<TokenRange> parse_expr_path(Cursor& c);

// Angle-bracketed generic arguments `<...>` (the cursor at `<`), as after a
// turbofish `::`.
Result<Vec<tree::GenericArgument>> parse_angle_bracketed_args(Cursor& c);

// Generics `<...>` at the cursor (empty Generics when the next token is not
// `<`); the where clause is not read here, since a tuple struct's follows
// its fields. `parse_where_clause` reads one into `generics` when the next
// token is `where` (and does nothing otherwise); it ends before the item's
// `{...}` body, a `;`, or the end of input.
Result<tree::Generics> parse_generics(Cursor& c);
Status parse_where_clause(Cursor& c, tree::Generics& generics);

// A field position after `.` in expressions: an unsuffixed integer literal
// that fits in 32 bits. Errors: "expected unsuffixed integer", or
// "number too large to fit in target type", at the literal.
Result<uint32_t> parse_index_literal(const Token& literal);

// A string literal's value and token: fails with "expected string literal".
struct LitStr {
  const Token* token = nullptr;
  String value;
};
Result<LitStr> parse_lit_str(Cursor& c);

// Words that can never be an identifier of a path segment: the language's
// strict and reserved keywords, "_" included. `self`, `Self`, `super` and
// `crate` are keywords too, but begin paths, so they are not in this set.
bool is_reserved_word(Str word);

}  // namespace fx
