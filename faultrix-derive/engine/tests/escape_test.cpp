// Escapes: every escape form in each kind of quoted literal, with the value
// it stands for or rustc's message, and the lexer and the string-literal
// reader agreeing with the scanner they share.
#include "tokens/escape.h"

#include <string>
#include <string_view>

#include "base/str.h"
#include "host/lexer.h"
#include "tests/support/testing.h"
#include "tokens/chars.h"
#include "tokens/literal.h"

namespace fx {
namespace {

using namespace std::string_view_literals;

struct Outcome {
  EscapeKind kind;
  uint32_t value;
  const char* message;  // for an invalid escape
};
constexpr Outcome ch(uint32_t value) { return {EscapeKind::Char, value, nullptr}; }
constexpr Outcome byte(uint32_t value) { return {EscapeKind::Byte, value, nullptr}; }
constexpr Outcome kContinuation{EscapeKind::LineContinuation, 0, nullptr};
constexpr Outcome bad(const char* message) { return {EscapeKind::Invalid, 0, message}; }

constexpr const char* kUnknown = "unknown character escape";
constexpr const char* kNul = "null characters in C string literals are not supported";
constexpr const char* kShort = "numeric character escape is too short";
constexpr const char* kOutOfRange = "out of range hex escape";
constexpr const char* kNoBrace = "incorrect unicode escape sequence";
constexpr const char* kInByteString = "unicode escape in byte string";
constexpr const char* kNotAChar = "invalid unicode character escape";

constexpr QuoteKind kKinds[] = {QuoteKind::Char, QuoteKind::Byte, QuoteKind::Str, QuoteKind::ByteStr,
                                QuoteKind::CStr};
// How each kind of literal is written around its body.
constexpr const char* kOpen[] = {"'", "b'", "\"", "b\"", "c\""};
constexpr const char* kClose[] = {"'", "'", "\"", "\"", "\""};
constexpr const char* kKindNames[] = {"char", "byte", "string", "byte string", "C string"};

struct Row {
  std::string_view escape;
  // By kind: char, byte, string, byte string, C string.
  Outcome outcomes[5];
};

// Complete escapes: a closing quote after them does not change the verdict.
const Row kEscapes[] = {
    // The simple escapes stand for the same ASCII character everywhere, as
    // a byte in byte literals.
    {"\\n", {ch('\n'), byte('\n'), ch('\n'), byte('\n'), ch('\n')}},
    {"\\r", {ch('\r'), byte('\r'), ch('\r'), byte('\r'), ch('\r')}},
    {"\\t", {ch('\t'), byte('\t'), ch('\t'), byte('\t'), ch('\t')}},
    {"\\\\", {ch('\\'), byte('\\'), ch('\\'), byte('\\'), ch('\\')}},
    {"\\'", {ch('\''), byte('\''), ch('\''), byte('\''), ch('\'')}},
    {"\\\"", {ch('"'), byte('"'), ch('"'), byte('"'), ch('"')}},
    {"\\0", {ch(0), byte(0), ch(0), byte(0), bad(kNul)}},
    // `\x`: ASCII in characters and strings, any byte in byte and C strings.
    {"\\x41", {ch(0x41), byte(0x41), ch(0x41), byte(0x41), byte(0x41)}},
    {"\\x7F", {ch(0x7F), byte(0x7F), ch(0x7F), byte(0x7F), byte(0x7F)}},
    {"\\x80", {bad(kOutOfRange), byte(0x80), bad(kOutOfRange), byte(0x80), byte(0x80)}},
    {"\\xfF", {bad(kOutOfRange), byte(0xFF), bad(kOutOfRange), byte(0xFF), byte(0xFF)}},
    {"\\x00", {ch(0), byte(0), ch(0), byte(0), bad(kNul)}},
    {"\\x4g", {bad(kShort), bad(kShort), bad(kShort), bad(kShort), bad(kShort)}},
    {"\\xg1", {bad(kShort), bad(kShort), bad(kShort), bad(kShort), bad(kShort)}},
    {"\\x_1", {bad(kShort), bad(kShort), bad(kShort), bad(kShort), bad(kShort)}},
    // `\u{..}`: a character, never in byte literals; in a C string it is
    // the character's UTF-8, not one byte.
    {"\\u{41}", {ch(0x41), bad(kInByteString), ch(0x41), bad(kInByteString), ch(0x41)}},
    {"\\u{e9}", {ch(0xE9), bad(kInByteString), ch(0xE9), bad(kInByteString), ch(0xE9)}},
    {"\\u{1_F6_0_0}", {ch(0x1F600), bad(kInByteString), ch(0x1F600), bad(kInByteString), ch(0x1F600)}},
    {"\\u{00_0041}", {ch(0x41), bad(kInByteString), ch(0x41), bad(kInByteString), ch(0x41)}},
    {"\\u{41__}", {ch(0x41), bad(kInByteString), ch(0x41), bad(kInByteString), ch(0x41)}},
    {"\\u{D7FF}", {ch(0xD7FF), bad(kInByteString), ch(0xD7FF), bad(kInByteString), ch(0xD7FF)}},
    {"\\u{E000}", {ch(0xE000), bad(kInByteString), ch(0xE000), bad(kInByteString), ch(0xE000)}},
    {"\\u{10FFFF}", {ch(0x10FFFF), bad(kInByteString), ch(0x10FFFF), bad(kInByteString), ch(0x10FFFF)}},
    {"\\u{0}", {ch(0), bad(kInByteString), ch(0), bad(kInByteString), bad(kNul)}},
    {"\\u{D800}", {bad(kNotAChar), bad(kInByteString), bad(kNotAChar), bad(kInByteString), bad(kNotAChar)}},
    {"\\u{DFFF}", {bad(kNotAChar), bad(kInByteString), bad(kNotAChar), bad(kInByteString), bad(kNotAChar)}},
    {"\\u{110000}", {bad(kNotAChar), bad(kInByteString), bad(kNotAChar), bad(kInByteString), bad(kNotAChar)}},
    {"\\u{FFFFFF}", {bad(kNotAChar), bad(kInByteString), bad(kNotAChar), bad(kInByteString), bad(kNotAChar)}},
    {"\\u{1234567}",
     {bad("overlong unicode escape"), bad(kInByteString), bad("overlong unicode escape"), bad(kInByteString),
      bad("overlong unicode escape")}},
    {"\\u{}",
     {bad("empty unicode escape"), bad(kInByteString), bad("empty unicode escape"), bad(kInByteString),
      bad("empty unicode escape")}},
    {"\\u{_41}",
     {bad("invalid start of unicode escape: `_`"), bad(kInByteString),
      bad("invalid start of unicode escape: `_`"), bad(kInByteString),
      bad("invalid start of unicode escape: `_`")}},
    {"\\u{4g}",
     {bad("invalid character in unicode escape"), bad(kInByteString),
      bad("invalid character in unicode escape"), bad(kInByteString),
      bad("invalid character in unicode escape")}},
    {"\\u{4 }",
     {bad("invalid character in unicode escape"), bad(kInByteString),
      bad("invalid character in unicode escape"), bad(kInByteString),
      bad("invalid character in unicode escape")}},
    // Without its brace, `\u` is wrong before it is wrong in a byte literal.
    {"\\u41", {bad(kNoBrace), bad(kNoBrace), bad(kNoBrace), bad(kNoBrace), bad(kNoBrace)}},
    // A backslash before a line break continues a string of any kind.
    {"\\\n", {bad(kUnknown), bad(kUnknown), kContinuation, kContinuation, kContinuation}},
    {"\\\r\n", {bad(kUnknown), bad(kUnknown), kContinuation, kContinuation, kContinuation}},
    {"\\\rx", {bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown)}},
    // Anything else; rustc shows the character when it is printable ASCII.
    {"\\q",
     {bad("unknown character escape: `q`"), bad("unknown character escape: `q`"),
      bad("unknown character escape: `q`"), bad("unknown character escape: `q`"),
      bad("unknown character escape: `q`")}},
    {"\\U{41}",
     {bad("unknown character escape: `U`"), bad("unknown character escape: `U`"),
      bad("unknown character escape: `U`"), bad("unknown character escape: `U`"),
      bad("unknown character escape: `U`")}},
    {"\\~",
     {bad("unknown character escape: `~`"), bad("unknown character escape: `~`"),
      bad("unknown character escape: `~`"), bad("unknown character escape: `~`"),
      bad("unknown character escape: `~`")}},
    {"\\ ", {bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown)}},
    {"\\\t", {bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown)}},
    {"\\\0"sv, {bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown)}},
    {"\\\x7F", {bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown)}},
    {"\\\xC3\xA9", {bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown)}},
};

// Escapes cut short by the end of the text.
const Row kTruncated[] = {
    {"\\", {bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown)}},
    {"\\x", {bad(kShort), bad(kShort), bad(kShort), bad(kShort), bad(kShort)}},
    {"\\x4", {bad(kShort), bad(kShort), bad(kShort), bad(kShort), bad(kShort)}},
    {"\\\r", {bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown), bad(kUnknown)}},
    {"\\u", {bad(kNoBrace), bad(kNoBrace), bad(kNoBrace), bad(kNoBrace), bad(kNoBrace)}},
    {"\\u{",
     {bad("unterminated unicode escape"), bad(kInByteString), bad("unterminated unicode escape"),
      bad(kInByteString), bad("unterminated unicode escape")}},
    {"\\u{41",
     {bad("unterminated unicode escape"), bad(kInByteString), bad("unterminated unicode escape"),
      bad(kInByteString), bad("unterminated unicode escape")}},
};

class EscapeTest : public testing::EngineTest {
 protected:
  // Scans `row.escape` placed at `pos` in `text` in each kind of literal and
  // checks the outcome, and where a valid escape ends.
  void expect_outcomes(const Row& row, std::string_view text, size_t pos) {
    for (size_t k = 0; k < 5; ++k) {
      SCOPED_TRACE(kKindNames[k]);
      const Outcome& want = row.outcomes[k];
      String message;
      Escape got = scan_escape(text, pos, kKinds[k], &message);
      EXPECT_EQ(got.kind, want.kind);
      if (want.kind == EscapeKind::Invalid) {
        EXPECT_EQ(message, want.message);
        // Without a place for the message, the verdict is the same.
        EXPECT_EQ(scan_escape(text, pos, kKinds[k]).kind, EscapeKind::Invalid);
      } else {
        EXPECT_EQ(got.value, want.value);
        EXPECT_EQ(got.end, pos + row.escape.size());
        EXPECT_TRUE(message.empty());
      }
    }
  }
};

TEST_F(EscapeTest, EveryFormInEveryKind) {
  for (const Row& row : kEscapes) {
    SCOPED_TRACE(std::string(row.escape));
    expect_outcomes(row, row.escape, 0);
    // After other text, and followed by a hex digit a sloppy scan would
    // take as part of the escape.
    expect_outcomes(row, "ab" + std::string(row.escape) + "5", 2);
  }
}

TEST_F(EscapeTest, EscapesCutShortByTheEnd) {
  for (const Row& row : kTruncated) {
    SCOPED_TRACE(std::string(row.escape));
    expect_outcomes(row, row.escape, 0);
    expect_outcomes(row, "ab" + std::string(row.escape), 2);
  }
}

// The lexer reports the scanner's message at the backslash, and the
// string-literal reader takes the scanner's value.
TEST_F(EscapeTest, LexerAndReaderAgree) {
  for (const Row& row : kEscapes) {
    for (size_t k = 0; k < 5; ++k) {
      std::string source = kOpen[k] + std::string(row.escape) + kClose[k];
      SCOPED_TRACE(source);
      const Outcome& want = row.outcomes[k];
      TokenStream out;
      LexError error;
      bool lexed = fx::lex(source, out, error);
      if (want.kind == EscapeKind::Invalid) {
        ASSERT_FALSE(lexed);
        EXPECT_EQ(error.message, want.message);
        EXPECT_EQ(error.offset, std::string_view(kOpen[k]).size());
        continue;
      }
      ASSERT_TRUE(lexed) << error.message;
      ASSERT_EQ(out.entry_count(), 1u);
      if (kKinds[k] != QuoteKind::Str) continue;
      String value;
      if (want.kind == EscapeKind::Char) append_utf8(value, want.value);
      EXPECT_EQ(string_literal_value(out.entries()[0]), testing::std_string(value));
    }
  }
}

TEST_F(EscapeTest, LineContinuationDropsTheNextLinesIndentation) {
  struct Case {
    const char* source;
    const char* value;
  } cases[] = {
      {"\"a\\\n    b\"", "ab"},
      {"\"a\\\r\n\t \n  b\"", "ab"},
      {"\"a\\\n\"", "a"},
      // Only ASCII whitespace is dropped.
      {"\"a\\\n\xC2\xA0 b\"", "a\xC2\xA0 b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TokenStream out;
    LexError error;
    ASSERT_TRUE(fx::lex(c.source, out, error)) << error.message;
    EXPECT_EQ(string_literal_value(out.entries()[0]), std::string(c.value));
  }
}

}  // namespace
}  // namespace fx
