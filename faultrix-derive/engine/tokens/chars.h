// Character classes and UTF-8: the byte- and character-level rules that the
// lexer, the literal reader and writer, the bridge's input check and the
// format-string scanner share.
//
// Classes take a `uint32_t` code point. The ASCII classes hold nothing above
// 0x7F, so they may be given a `char` straight from text: a byte of a
// multi-byte sequence never passes for one, whether `char` is signed or
// not. The identifier classes need a decoded character.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fx {

class Str;
class String;

// '0'..'9'. Inline: it sits in the inner loop of every number scan.
constexpr bool is_ascii_digit(uint32_t c) { return c >= '0' && c <= '9'; }

// '0'..'9', 'a'..'f', 'A'..'F'.
bool is_hex_digit(uint32_t c);
// The value (0..15) of a hex digit, or -1 when `c` is not one.
int hex_digit_value(uint32_t c);
// The lower-case hex digit for the low four bits of `value`.
char hex_digit(uint32_t value);

// The radix a number's text announces: 16 after "0x", 8 after "0o", 2 after
// "0b" (the prefix is two characters), 10 for any other text.
unsigned number_radix(Str text);

// The characters rustc hands a macro as single-character `Punct` tokens.
bool is_punct_char(uint32_t c);

// Characters that may start, and continue, an identifier: the ASCII
// letters and `_` (digits only continue), and an approximation of
// Unicode's XID_Start / XID_Continue beyond ASCII.
bool is_id_start(uint32_t c);
bool is_id_continue(uint32_t c);

// A Unicode scalar value: at most U+10FFFF and not a surrogate. Exactly
// the values UTF-8 may encode and a `\u{..}` escape may name.
bool is_scalar_value(uint32_t c);

// What a malformed sequence decodes to.
constexpr uint32_t kReplacementChar = 0xFFFD;

// Length (1 to 4) of the well-formed UTF-8 sequence that starts at `pos`,
// or 0 when the bytes there are not one: a stray continuation byte, a
// truncated sequence, an overlong form, a surrogate, a value past U+10FFFF,
// or `pos` at or past the end.
size_t utf8_length(Str s, size_t pos);
// The character at `pos` and its length in `len`. A malformed sequence
// decodes as U+FFFD of length 1, so a scan over any bytes moves forward and
// yields valid text; at or past the end it gives 0 with `len` 0.
uint32_t utf8_decode(Str s, size_t pos, size_t& len);
// Appends the UTF-8 form of `c`, which must be a scalar value.
void append_utf8(String& out, uint32_t c);
// Length of the longest prefix of `s` that is well-formed UTF-8: `s.size()`
// when all of it is, otherwise the offset of the first malformed sequence.
size_t utf8_valid_prefix(Str s);
// Does `pos` fall between two characters of `s` (its ends included), that
// is, not on a continuation byte.
bool is_char_boundary(Str s, size_t pos);

}  // namespace fx
