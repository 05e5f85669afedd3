// Backslash escapes of quoted literals.
#include "tokens/escape.h"

#include "base/str.h"
#include "tokens/chars.h"

namespace fx::escape_detail {

// The escapes that stand for one ASCII character, by the character after
// the backslash. They mean the same in every kind of literal.
struct SimpleEscape {
  char written;
  char value;
};
constexpr SimpleEscape kSimpleEscapes[] = {
    {'n', '\n'}, {'r', '\r'}, {'t', '\t'}, {'\\', '\\'}, {'0', '\0'}, {'\'', '\''}, {'"', '"'},
};

char byte_at(Str text, size_t i) { return i < text.size() ? text[i] : '\0'; }

bool is_byte_kind(QuoteKind kind) { return kind == QuoteKind::Byte || kind == QuoteKind::ByteStr; }

// Character and byte literals hold one character, so a line break cannot
// be escaped away inside them.
bool is_single_quoted(QuoteKind kind) { return kind == QuoteKind::Char || kind == QuoteKind::Byte; }

Escape invalid(String* message, Str text) {
  if (message != nullptr) *message = text;
  return Escape{};
}

// A byte literal holds bytes, so even its ASCII escapes stand for bytes.
Escape character(QuoteKind kind, uint32_t value, size_t end) {
  return Escape{is_byte_kind(kind) ? EscapeKind::Byte : EscapeKind::Char, value, end};
}

// `\x` and two hex digits.
Escape hex_escape(Str text, size_t pos, QuoteKind kind, String* message) {
  int high = hex_digit_value(byte_at(text, pos + 2));
  int low = hex_digit_value(byte_at(text, pos + 3));
  if (high < 0 || low < 0) return invalid(message, "numeric character escape is too short");
  uint32_t value = static_cast<uint32_t>(high * 16 + low);
  // In a character or string literal `\x` names a character, and only the
  // ASCII ones have one-byte UTF-8 forms. Byte and C strings hold bytes.
  if (value > 0x7F && (kind == QuoteKind::Char || kind == QuoteKind::Str)) {
    return invalid(message, "out of range hex escape");
  }
  if (kind == QuoteKind::CStr) return Escape{EscapeKind::Byte, value, pos + 4};
  return character(kind, value, pos + 4);
}

// `\u{...}`: one to six hex digits, underscores allowed after the first.
Escape unicode_escape(Str text, size_t pos, QuoteKind kind, String* message) {
  if (byte_at(text, pos + 2) != '{') return invalid(message, "incorrect unicode escape sequence");
  if (is_byte_kind(kind)) return invalid(message, "unicode escape in byte string");
  size_t j = pos + 3;
  if (byte_at(text, j) == '_') return invalid(message, "invalid start of unicode escape: `_`");
  uint32_t value = 0;
  int digits = 0;
  for (; j < text.size() && text[j] != '}'; ++j) {
    if (text[j] == '_') continue;
    int digit = hex_digit_value(text[j]);
    if (digit < 0) return invalid(message, "invalid character in unicode escape");
    if (++digits > 6) return invalid(message, "overlong unicode escape");
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  if (j >= text.size()) return invalid(message, "unterminated unicode escape");
  if (digits == 0) return invalid(message, "empty unicode escape");
  if (!is_scalar_value(value)) return invalid(message, "invalid unicode character escape");
  return Escape{EscapeKind::Char, value, j + 1};
}

// A backslash before LF or CR LF.
Escape line_continuation(Str text, size_t pos, QuoteKind kind, String* message) {
  size_t end = byte_at(text, pos + 1) == '\r' ? pos + 3 : pos + 2;
  if (is_single_quoted(kind) || byte_at(text, end - 1) != '\n') {
    return invalid(message, "unknown character escape");
  }
  return Escape{EscapeKind::LineContinuation, 0, end};
}

Escape simple_or_unknown(Str text, size_t pos, QuoteKind kind, String* message) {
  char written = byte_at(text, pos + 1);
  for (const SimpleEscape& simple : kSimpleEscapes) {
    if (simple.written == written) return character(kind, static_cast<unsigned char>(simple.value), pos + 2);
  }
  // rustc shows the character when it is printable ASCII.
  unsigned char shown = static_cast<unsigned char>(written);
  if (shown > 0x20 && shown < 0x7F) {
    if (message != nullptr) *message = String("unknown character escape: `") + written + "`";
    return Escape{};
  }
  return invalid(message, "unknown character escape");
}

}  // namespace fx::escape_detail

namespace fx {

Escape scan_escape(Str text, size_t pos, QuoteKind kind, String* message) {
  using namespace escape_detail;
  Escape escape;
  switch (byte_at(text, pos + 1)) {
    case 'x': escape = hex_escape(text, pos, kind, message); break;
    case 'u': escape = unicode_escape(text, pos, kind, message); break;
    case '\n':
    case '\r': escape = line_continuation(text, pos, kind, message); break;
    default: escape = simple_or_unknown(text, pos, kind, message); break;
  }
  // A C string ends at its first NUL, so no escape may write one into it.
  bool writes_nul = (escape.kind == EscapeKind::Char || escape.kind == EscapeKind::Byte) && escape.value == 0;
  if (writes_nul && kind == QuoteKind::CStr) {
    return invalid(message, "null characters in C string literals are not supported");
  }
  return escape;
}

}  // namespace fx
