// Literals the derive reads for their value: string literals, and the
// integer after `.` that names a tuple field.

#include "base/opt.h"
#include "base/str.h"
#include "syntax/parse.h"
#include "tokens/chars.h"
#include "tokens/literal.h"

namespace fx {

Result<LitStr> parse_lit_str(Cursor& c) {
  const Token* t = c.peek_token();
  if (t != nullptr && t->is_literal()) {
    Opt<String> value = string_literal_value(*t);
    if (value) {
      c.next_token();
      return LitStr{t, move(*value)};
    }
  }
  return expected_error(c, "string literal");
}

Result<uint32_t> parse_index_literal(const Token& literal) {
  Opt<IntegerParts> parts = literal.is_literal() ? integer_literal_parts(literal) : Opt<IntegerParts>{};
  if (!parts || !parts->suffix.empty()) return Diagnostic::at(literal.span, "expected unsuffixed integer");
  Str digits = parts->digits;
  uint32_t radix = number_radix(digits);
  if (radix != 10) digits.remove_prefix(2);
  uint64_t value = 0;
  bool any = false;
  for (char ch : digits) {
    if (ch == '_') continue;
    // Hex digit values cover every radix up to 16.
    int d = hex_digit_value(ch);
    if (d < 0 || static_cast<uint32_t>(d) >= radix) {
      return Diagnostic::at(literal.span, "expected unsuffixed integer");
    }
    any = true;
    value = value * radix + static_cast<uint64_t>(d);
    // Stop before the product can wrap: anything past u32 is too large.
    if (value > 0xFFFFFFFFu) {
      return Diagnostic::at(literal.span, "number too large to fit in target type");
    }
  }
  if (!any) return Diagnostic::at(literal.span, "expected unsuffixed integer");
  return static_cast<uint32_t>(value);
}

}  // namespace fx
