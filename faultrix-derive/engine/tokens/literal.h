// Literal tokens: building them from values and reading values back.
#pragma once

#include <cstdint>

#include "base/opt.h"
#include "base/str.h"
#include "tokens/token.h"

namespace fx {

// Source text of a string literal with value `value`: quotes, backslashes
// and control characters escaped as Rust escapes them.
String string_literal_text(Str value);

// Source text of an unsuffixed integer literal ("2", not "2u32").
String integer_literal_text(uint64_t value);

// The value of a string literal token (plain "..." or raw r"..."/r#"..."#),
// with escapes processed. Empty optional when the token is not a string
// literal or carries a suffix. Byte and C strings are not string literals.
Opt<String> string_literal_value(const Token& literal);

// Is the token an integer literal, and its parts: digits (underscores kept,
// radix prefix kept) and suffix ("" when none). Float literals ("1.0",
// "1e5", "1f32") are not integers.
struct IntegerParts {
  Str digits;
  Str suffix;
};
Opt<IntegerParts> integer_literal_parts(const Token& literal);

// Is the token a float literal ("0.1", "1e5", "2.5f64", "1f32").
bool is_float_literal(const Token& literal);

}  // namespace fx
