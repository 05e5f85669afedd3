// Character classes and UTF-8.
#include "tokens/chars.h"

#include "base/str.h"

namespace fx::chars_detail {

// Characters rustc hands a macro as `Punct` tokens.
constexpr Str kPunctChars = "=<>!~+-*/%^&|@.,;:#$?'";

struct CodeRange {
  uint32_t lo, hi;
};

// Non-ASCII characters that cannot start an identifier. This is a compact
// approximation of Unicode's XID_Start: letters of every script are accepted,
// while symbol, punctuation, emoji and private-use blocks are not. rustc
// does the exact check on real input; the lexer serves tests and tools.
constexpr CodeRange kNotIdStart[] = {
    {0x80, 0xA9},       {0xAB, 0xB4},        {0xB6, 0xB9},     {0xBB, 0xBF},     {0xD7, 0xD7},
    {0xF7, 0xF7},       {0x0300, 0x036F},    {0x2000, 0x206F}, {0x20A0, 0x20FF}, {0x2190, 0x2BFF},
    {0x2E00, 0x2E7F},   {0x3000, 0x3004},    {0x3008, 0x3020}, {0xD800, 0xF8FF}, {0xFE00, 0xFE6F},
    {0xFF00, 0xFF0F},   {0xFF1A, 0xFF20},    {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65}, {0xFFF0, 0xFFFF},
    {0x1F000, 0x1FAFF}, {0xE0000, 0x10FFFF},
};

// Marks that may continue an identifier but not start one.
constexpr CodeRange kIdContinueOnly[] = {
    {0xB7, 0xB7},     {0x0300, 0x036F}, {0x200C, 0x200D}, {0x203F, 0x2040}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0xFE33, 0xFE34}, {0xFE4D, 0xFE4F}, {0xFF3F, 0xFF3F},
};

template <size_t N>
bool in_ranges(uint32_t c, const CodeRange (&table)[N]) {
  for (const CodeRange& r : table) {
    if (c >= r.lo && c <= r.hi) return true;
  }
  return false;
}

// The multi-byte forms of UTF-8, told apart by the high bits of the lead
// byte (`lead & mask == pattern`). The lead byte keeps the bits below the
// pattern; each continuation byte adds six. A sequence must need its
// length: a value below `min` has a shorter (overlong) form, which UTF-8
// forbids.
struct MultiByteForm {
  uint8_t mask;
  uint8_t pattern;
  uint8_t length;
  uint32_t min;
};
constexpr MultiByteForm kMultiByteForms[] = {
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
};

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The character of the well-formed sequence at `pos`, its length in `len`;
// `len` is 0 when there is none.
uint32_t decode_checked(Str s, size_t pos, size_t& len) {
  len = 0;
  if (pos >= s.size()) return 0;
  unsigned char lead = static_cast<unsigned char>(s[pos]);
  if (lead < 0x80) {
    len = 1;
    return lead;
  }
  for (const MultiByteForm& form : kMultiByteForms) {
    if ((lead & form.mask) != form.pattern) continue;
    if (s.size() - pos < form.length) return 0;
    uint32_t c = lead & static_cast<uint8_t>(~form.mask);
    for (size_t k = 1; k < form.length; ++k) {
      unsigned char b = static_cast<unsigned char>(s[pos + k]);
      if (!is_continuation(b)) return 0;
      c = (c << 6) | (b & 0x3F);
    }
    if (c < form.min || !is_scalar_value(c)) return 0;
    len = form.length;
    return c;
  }
  // A continuation byte, or 0xF8 and above, which start nothing.
  return 0;
}

}  // namespace fx::chars_detail

namespace fx {

bool is_hex_digit(uint32_t c) { return hex_digit_value(c) >= 0; }

int hex_digit_value(uint32_t c) {
  if (is_ascii_digit(c)) return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

char hex_digit(uint32_t value) { return "0123456789abcdef"[value & 0xF]; }

unsigned number_radix(Str text) {
  if (text.size() < 2 || text[0] != '0') return 10;
  switch (text[1]) {
    case 'x': return 16;
    case 'o': return 8;
    case 'b': return 2;
    default: return 10;
  }
}

bool is_punct_char(uint32_t c) {
  return c != 0 && c < 0x80 && chars_detail::kPunctChars.find(static_cast<char>(c)) != Str::npos;
}

bool is_id_start(uint32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  return c <= 0x10FFFF && !chars_detail::in_ranges(c, chars_detail::kNotIdStart);
}

bool is_id_continue(uint32_t c) {
  if (c < 0x80) return is_id_start(c) || is_ascii_digit(c);
  return is_id_start(c) || chars_detail::in_ranges(c, chars_detail::kIdContinueOnly);
}

bool is_scalar_value(uint32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

size_t utf8_length(Str s, size_t pos) {
  size_t len;
  chars_detail::decode_checked(s, pos, len);
  return len;
}

uint32_t utf8_decode(Str s, size_t pos, size_t& len) {
  uint32_t c = chars_detail::decode_checked(s, pos, len);
  if (len != 0 || pos >= s.size()) return c;
  len = 1;
  return kReplacementChar;
}

void append_utf8(String& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

size_t utf8_valid_prefix(Str s) {
  size_t i = 0;
  while (i < s.size()) {
    size_t len = utf8_length(s, i);
    if (len == 0) break;
    i += len;
  }
  return i;
}

bool is_char_boundary(Str s, size_t pos) {
  if (pos >= s.size()) return pos == s.size();
  return !chars_detail::is_continuation(static_cast<unsigned char>(s[pos]));
}

}  // namespace fx
