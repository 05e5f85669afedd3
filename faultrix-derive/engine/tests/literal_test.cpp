// Literal utilities: writing string literals that read back to their value,
// reading string values with every escape, and telling integers from floats.
#include "tokens/literal.h"

#include <string>

#include "host/lexer.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

class LiteralTest : public testing::EngineTest {
 protected:
  Token literal(std::string_view text) {
    TokenStream ts;
    ts.literal(text);
    return ts.entries()[0];
  }
};

TEST_F(LiteralTest, StringLiteralTextEscapesAndRoundTrips) {
  struct Case {
    std::string value;
    const char* text;
  } cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\r\t", R"("\n\r\t")"},
      {std::string("nul\0end", 7), R"("nul\0end")"},
      {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
      {"\xC2\x85", R"("\u{85}")"},
      {"é ✓ 😀 '", R"("é ✓ 😀 '")"},
      {"{0} {name:?}", R"("{0} {name:?}")"},
      // Text-direction controls are escaped, so rustc's lint against them
      // in literals never fires on text the user wrote escaped; their
      // neighbours U+2029 and U+206A stay as they are.
      {"a\u202A\u202B\u202C\u202D\u202Eb", R"("a\u{202a}\u{202b}\u{202c}\u{202d}\u{202e}b")"},
      {"file \u2068{0}\u2069 \u2066\u2067", R"("file \u{2068}{0}\u{2069} \u{2066}\u{2067}")"},
      {"\u2029\u206A", "\"\u2029\u206A\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text(string_literal_text(c.value));
    EXPECT_EQ(text, c.text);
    // What we write must lex as one literal holding the same value.
    const TokenStream& ts = lex(text);
    ASSERT_EQ(ts.entry_count(), 1u);
    EXPECT_TRUE(ts.entries()[0].is_literal());
    EXPECT_EQ(string_literal_value(ts.entries()[0]), c.value);
  }
  // Bytes that are not UTF-8 cannot appear in a Rust string: they become
  // U+FFFD rather than an unlexable literal.
  EXPECT_EQ(string_literal_text("a\xff"
                                "b\xC3"),
            "\"a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\"");
}

TEST_F(LiteralTest, StringLiteralValue) {
  struct Case {
    const char* text;
    std::string value;
  } cases[] = {
      {R"("a\n\r\t\\\0\'\"")", std::string("a\n\r\t\\\0'\"", 8)},
      {R"("\x41\x7F")", "A\x7F"},
      {R"("\u{48}\u{e9}\u{1F600}\u{1_F600}")", "Hé😀😀"},
      {"\"line \\\n    continued\"", "line continued"},
      {"\"crlf \\\r\n\t next\"", "crlf next"},
      {"\"real\nbreak\"", "real\nbreak"},
      {R"(r"raw \n")", R"(raw \n)"},
      {R"(r#"a "quoted" b"#)", R"(a "quoted" b)"},
      {R"(r##"x"#y"##)", R"(x"#y)"},
      {R"(r"")", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(string_literal_value(literal(c.text)), c.value);
  }
}

TEST_F(LiteralTest, StringLiteralValueRejects) {
  const char* cases[] = {
      R"("a"x)",        // suffixed
      R"(r"a"x)",       // suffixed raw
      R"(r#"a"#x)",     // suffixed raw with hashes
      R"(b"a")",        // byte string
      R"(br"a")",       // raw byte string
      R"(c"a")",        // C string
      R"(cr"a")",       // raw C string
      R"('a')",         // char
      "1",              //
      R"("\q")",        // unknown escape
      R"("\x80")",      // out of range
      R"("\u{D800}")",  // surrogate
      R"("\u{}")",      // empty
      R"("unterminated)",
      R"(r#"a"##)",     // extra hash
      R"(r#"a"#"b"#)",  // closes early
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_EQ(string_literal_value(literal(c)), std::nullopt);
  }
  TokenStream ident;
  ident.ident("r");
  EXPECT_EQ(string_literal_value(ident.entries()[0]), std::nullopt);
}

TEST_F(LiteralTest, IntegerParts) {
  struct Case {
    const char* text;
    const char* digits;  // nullptr: not an integer
    const char* suffix;
  } cases[] = {
      {"0", "0", ""},
      {"123", "123", ""},
      {"1_000u32", "1_000", "u32"},
      {"7_usize", "7_", "usize"},
      {"0xffu8", "0xff", "u8"},
      {"0x1f32", "0x1f32", ""},
      {"0b1010i8", "0b1010", "i8"},
      {"0o17", "0o17", ""},
      {"1foo", "1", "foo"},
      {"1.0", nullptr, nullptr},
      {"1.", nullptr, nullptr},
      {"1e5", nullptr, nullptr},
      {"1f32", nullptr, nullptr},
      {"0b1f32", nullptr, nullptr},
      {"0x", nullptr, nullptr},
      {"\"1\"", nullptr, nullptr},
      {"'1'", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parts = integer_literal_parts(literal(c.text));
    if (!c.digits) {
      EXPECT_FALSE(parts.has_value());
      continue;
    }
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->digits, c.digits);
    EXPECT_EQ(parts->suffix, c.suffix);
  }
}

TEST_F(LiteralTest, FloatDetection) {
  for (const char* f : {"0.1", "1.", "1e5", "1E-3", "2.5f64", "1f32", "1_0.0_1e+1_0"}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(is_float_literal(literal(f)));
  }
  for (const char* n : {"1", "1u8", "0x1e5", "0b1f32", "\"1.0\"", "'1'"}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(is_float_literal(literal(n)));
  }
}

TEST_F(LiteralTest, IntegerText) {
  EXPECT_EQ(integer_literal_text(0), "0");
  EXPECT_EQ(integer_literal_text(42), "42");
  EXPECT_EQ(integer_literal_text(18446744073709551615ull), "18446744073709551615");
}

}  // namespace
}  // namespace fx
