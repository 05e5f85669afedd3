// Backslash escapes of Rust's quoted literals.
//
// One scanner serves both readers of escapes: the lexer, which only checks
// them and reports rustc's message for a bad one, and the string-literal
// reader, which needs the value. Which escapes are allowed, and what they
// may stand for, depends on the kind of literal they are written in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fx {

class Str;
class String;

enum class QuoteKind : uint8_t {
  Char,     // 'x'
  Byte,     // b'x'
  Str,      // "x"
  ByteStr,  // b"x"
  CStr,     // c"x"
};

// What an escape stands for.
enum class EscapeKind : uint8_t {
  // Not a valid escape in this kind of literal.
  Invalid,
  // The character `value`.
  Char,
  // The single byte `value`: every escape of a byte or byte string
  // literal, and `\x..` in a C string, where it need not be ASCII.
  Byte,
  // A backslash before a line break (`\` LF or `\` CR LF) in a string
  // literal of any kind: it stands for nothing. Readers of the value also
  // drop the whitespace that starts the next line; the escape itself ends
  // after the line break.
  LineContinuation,
};

struct Escape {
  EscapeKind kind = EscapeKind::Invalid;
  uint32_t value = 0;
  // Offset just past the escape (when it is valid).
  size_t end = 0;
};

// Reads the escape whose backslash is at `pos` in `text`, written in a
// literal of kind `kind`. Bytes past the end of `text` read as absent. A bad
// escape gives EscapeKind::Invalid and, when `message` is not null, stores
// there rustc's message for it, which rustc reports at the backslash.
Escape scan_escape(Str text, size_t pos, QuoteKind kind, String* message = nullptr);

}  // namespace fx
