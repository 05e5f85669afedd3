// Character classes and UTF-8: the exact membership of the ASCII classes,
// identifier classes beyond ASCII, and decoding, validating and encoding
// well-formed and malformed sequences.
#include "tokens/chars.h"

#include <string>
#include <string_view>

#include "base/str.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

class CharsTest : public testing::EngineTest {};

// "C3 A9" for a trace.
std::string hex_bytes(Str bytes) {
  std::string out;
  for (char b : bytes) {
    if (!out.empty()) out += ' ';
    out += hex_digit(static_cast<unsigned char>(b) >> 4);
    out += hex_digit(static_cast<unsigned char>(b));
  }
  return out;
}

// The ASCII characters a class holds, in code order.
std::string ascii_members(bool (*in_class)(uint32_t)) {
  std::string members;
  for (uint32_t c = 0; c < 0x80; ++c) {
    if (in_class(c)) members += static_cast<char>(c);
  }
  return members;
}

TEST_F(CharsTest, AsciiClassesHoldExactlyTheirCharacters) {
  EXPECT_EQ(ascii_members(is_ascii_digit), "0123456789");
  EXPECT_EQ(ascii_members(is_hex_digit), "0123456789ABCDEFabcdef");
  EXPECT_EQ(ascii_members(is_punct_char), "!#$%&'*+,-./:;<=>?@^|~");
  EXPECT_EQ(ascii_members(is_id_start), "ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(ascii_members(is_id_continue), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
}

TEST_F(CharsTest, HexDigitValuesBothWays) {
  const char kDigits[] = "0123456789abcdef";
  for (uint32_t v = 0; v < 16; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(hex_digit(v), kDigits[v]);
    EXPECT_EQ(hex_digit_value(static_cast<uint32_t>(kDigits[v])), static_cast<int>(v));
  }
  EXPECT_EQ(hex_digit_value('A'), 10);
  EXPECT_EQ(hex_digit_value('F'), 15);
  // Only the low four bits count.
  EXPECT_EQ(hex_digit(0x1F), 'f');
  for (uint32_t c : {0u, uint32_t{'/'}, uint32_t{':'}, uint32_t{'@'}, uint32_t{'G'}, uint32_t{'`'},
                     uint32_t{'g'}, 0xFF10u /* fullwidth 0 */}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(hex_digit_value(c), -1);
  }
}

TEST_F(CharsTest, NumberRadixFromThePrefix) {
  // Only a leading "0" with a lower-case letter names a radix; the lexer,
  // the literal reader and index parsing all rely on that one reading.
  const struct {
    const char* text;
    unsigned radix;
  } cases[] = {{"0x1F", 16}, {"0o17", 8},  {"0b10", 2},  {"0x", 16}, {"0", 10},   {"10", 10},
               {"0X1F", 10}, {"00x1", 10}, {"0_x1", 10}, {"", 10},   {"0e5", 10}, {"1x2", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_radix(Str(c.text)), c.radix);
  }
}

TEST_F(CharsTest, ClassesBeyondAscii) {
  struct Case {
    uint32_t c;
    bool id_start;
    bool id_continue;
  } cases[] = {
      {0xE9, true, true},       // é
      {0x3B1, true, true},      // α
      {0x3042, true, true},     // あ
      {0x10000, true, true},    // Linear B
      {0xB7, false, true},      // middle dot
      {0x301, false, true},     // combining acute accent
      {0x200D, false, true},    // zero width joiner
      {0xAB, false, false},     // «, the lexer's invisible-group marker
      {0xD7, false, false},     // ×
      {0x2192, false, false},   // →
      {0x3000, false, false},   // ideographic space
      {0xE000, false, false},   // private use
      {0xFFFD, false, false},   // the replacement character
      {0x1F600, false, false},  // 😀
      {0x110000, false, false},
      // A `char` with its high bit set, widened as a signed value.
      {0xFFFFFFE9, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(is_id_start(c.c), c.id_start);
    EXPECT_EQ(is_id_continue(c.c), c.id_continue);
    EXPECT_FALSE(is_ascii_digit(c.c));
    EXPECT_FALSE(is_hex_digit(c.c));
    EXPECT_FALSE(is_punct_char(c.c));
  }
  // The same byte read from text as a plain `char`.
  char high = static_cast<char>(0xE9);
  EXPECT_FALSE(is_ascii_digit(high));
  EXPECT_FALSE(is_punct_char(high));
  EXPECT_EQ(hex_digit_value(high), -1);
}

TEST_F(CharsTest, ScalarValues) {
  struct Case {
    uint32_t c;
    bool scalar;
  } cases[] = {
      {0, true},        {0xD7FF, true},    {0xD800, false},     {0xDBFF, false},
      {0xDC00, false},  {0xDFFF, false},   {0xE000, true},      {0xFFFF, true},
      {0x10FFFF, true}, {0x110000, false}, {0xFFFFFFFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(is_scalar_value(c.c), c.scalar);
  }
}

// Every well-formed sequence decodes to its value, is valid, and is what
// encoding the value writes.
TEST_F(CharsTest, WellFormedUtf8) {
  struct Case {
    std::string_view bytes;
    uint32_t value;
  } cases[] = {
      {std::string_view("\0", 1), 0},
      {"A", 0x41},
      {"\x7F", 0x7F},
      {"\xC2\x80", 0x80},  // smallest two-byte value
      {"\xC3\xA9", 0xE9},
      {"\xDF\xBF", 0x7FF},       // largest two-byte value
      {"\xE0\xA0\x80", 0x800},   // smallest three-byte value
      {"\xED\x9F\xBF", 0xD7FF},  // just below the surrogates
      {"\xEE\x80\x80", 0xE000},  // just above them
      {"\xEF\xBF\xBD", 0xFFFD},
      {"\xEF\xBF\xBF", 0xFFFF},       // largest three-byte value
      {"\xF0\x90\x80\x80", 0x10000},  // smallest four-byte value
      {"\xF0\x9F\x98\x80", 0x1F600},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},  // the last scalar value
  };
  for (const Case& c : cases) {
    Str bytes(c.bytes);
    SCOPED_TRACE(hex_bytes(bytes));
    EXPECT_EQ(utf8_length(bytes, 0), bytes.size());
    size_t len = 99;
    EXPECT_EQ(utf8_decode(bytes, 0, len), c.value);
    EXPECT_EQ(len, bytes.size());
    EXPECT_EQ(utf8_valid_prefix(bytes), bytes.size());
    String encoded;
    append_utf8(encoded, c.value);
    EXPECT_EQ(std::string_view(encoded.data(), encoded.size()), c.bytes);
    // In the middle of other text, at an offset.
    std::string framed = "ab" + std::string(c.bytes) + "cd";
    EXPECT_EQ(utf8_length(framed, 2), bytes.size());
    EXPECT_EQ(utf8_decode(framed, 2, len), c.value);
    EXPECT_EQ(utf8_valid_prefix(framed), framed.size());
  }
}

// A malformed sequence has no length, decodes as one byte of U+FFFD, and
// ends the valid prefix where it starts.
TEST_F(CharsTest, MalformedUtf8) {
  struct Case {
    const char* bytes;
    size_t bad_at;  // where the malformed sequence starts
  } cases[] = {
      {"\x80", 0},  // a continuation byte alone
      {"\xBF", 0},
      {"\xC0\x80", 0},              // overlong U+0000
      {"\xC1\xBF", 0},              // overlong U+007F
      {"\xE0\x80\x80", 0},          // overlong U+0000
      {"\xE0\x9F\xBF", 0},          // overlong U+07FF
      {"\xF0\x80\x80\x80", 0},      // overlong U+0000
      {"\xF0\x8F\xBF\xBF", 0},      // overlong U+FFFF
      {"\xED\xA0\x80", 0},          // surrogate U+D800
      {"\xED\xBF\xBF", 0},          // surrogate U+DFFF
      {"\xF4\x90\x80\x80", 0},      // U+110000
      {"\xF7\xBF\xBF\xBF", 0},      // U+1FFFFF, the largest four-byte form
      {"\xF8\x88\x80\x80\x80", 0},  // five-byte form
      {"\xFC\x84\x80\x80\x80\x80", 0},
      {"\xFE", 0},
      {"\xFF", 0},
      {"\xC2", 0},  // truncated
      {"\xE0\xA0", 0},
      {"\xF0\x90\x80", 0},
      {"\xC2\x41", 0},  // a lead byte without its continuation
      {"\xE0\xA0\xC0", 0},
      {"\xF0\x90\x80\x7F", 0},
      {"\xC3\xA9\xA9", 2},   // é, then a stray continuation byte
      {"x\xF0\x9F\x98", 1},  // 😀 cut short
  };
  for (const Case& c : cases) {
    Str bytes(c.bytes);
    SCOPED_TRACE(hex_bytes(bytes));
    EXPECT_EQ(utf8_length(bytes, c.bad_at), 0u);
    size_t len = 99;
    EXPECT_EQ(utf8_decode(bytes, c.bad_at, len), kReplacementChar);
    EXPECT_EQ(len, 1u);
    EXPECT_EQ(utf8_valid_prefix(bytes), c.bad_at);
    std::string framed = "ab" + std::string(c.bytes) + "cd";
    EXPECT_EQ(utf8_valid_prefix(framed), 2 + c.bad_at);
  }
}

TEST_F(CharsTest, DecodingScansAnyBytes) {
  // Each malformed byte becomes one U+FFFD and the scan goes on after it.
  Str text("a\xFF\xC3\xA9\xED\xA0\x80z");
  uint32_t expected[] = {'a', kReplacementChar, 0xE9, kReplacementChar, kReplacementChar, kReplacementChar,
                         'z'};
  size_t i = 0;
  for (uint32_t want : expected) {
    SCOPED_TRACE(i);
    size_t len = 0;
    EXPECT_EQ(utf8_decode(text, i, len), want);
    ASSERT_GT(len, 0u);
    i += len;
  }
  EXPECT_EQ(i, text.size());
  // At and past the end there is nothing to decode.
  for (size_t pos : {text.size(), text.size() + 1}) {
    size_t len = 99;
    EXPECT_EQ(utf8_decode(text, pos, len), 0u);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(utf8_length(text, pos), 0u);
  }
  EXPECT_EQ(utf8_valid_prefix(Str()), 0u);
}

TEST_F(CharsTest, CharBoundaries) {
  // a é 😀: bytes 0 | 1 2 | 3 4 5 6 | end 7
  Str text("a\xC3\xA9\xF0\x9F\x98\x80");
  const bool expected[] = {true, true, false, true, false, false, false, true, false};
  for (size_t pos = 0; pos < sizeof expected; ++pos) {
    SCOPED_TRACE(pos);
    EXPECT_EQ(is_char_boundary(text, pos), expected[pos]);
  }
  EXPECT_TRUE(is_char_boundary(Str(), 0));
}

}  // namespace
}  // namespace fx
