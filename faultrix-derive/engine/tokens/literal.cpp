// Literal tokens: writing string and integer literals, reading them back.
#include "tokens/literal.h"

#include "base/opt.h"
#include "base/str.h"
#include "tokens/chars.h"
#include "tokens/escape.h"

namespace fx::literal_detail {

// Decodes the escape whose backslash is at `i`, advancing `i`; false when
// it is not a valid escape of a string literal.
bool unescape(Str t, size_t& i, String& out) {
  Escape escape = scan_escape(t, i, QuoteKind::Str);
  if (escape.kind == EscapeKind::Char) {
    append_utf8(out, escape.value);
    i = escape.end;
    return true;
  }
  if (escape.kind == EscapeKind::LineContinuation) {
    // The line break goes, and so does the indentation of the next line.
    size_t j = escape.end;
    while (j < t.size() && (t[j] == ' ' || t[j] == '\t' || t[j] == '\n' || t[j] == '\r')) ++j;
    i = j;
    return true;
  }
  // Invalid here, or a byte escape, which only byte and C strings have.
  return false;
}

Opt<String> cooked_value(Str t) {
  String out;
  size_t i = 1;
  for (;;) {
    if (i >= t.size()) return none;
    char c = t[i];
    if (c == '"') break;
    if (c == '\\') {
      if (!unescape(t, i, out)) return none;
      continue;
    }
    out += c;
    ++i;
  }
  // Anything after the closing quote is a suffix.
  if (i + 1 != t.size()) return none;
  return out;
}

Opt<String> raw_value(Str t) {
  size_t i = 1;
  size_t hashes = 0;
  while (i < t.size() && t[i] == '#') {
    ++hashes;
    ++i;
  }
  if (i >= t.size() || t[i] != '"') return none;
  size_t body = i + 1;
  // The literal must end with the quote and its hashes, with no suffix.
  if (t.size() < body + 1 + hashes) return none;
  size_t close = t.size() - 1 - hashes;
  if (t[close] != '"') return none;
  for (size_t k = close + 1; k < t.size(); ++k) {
    if (t[k] != '#') return none;
  }
  Str content = t.substr(body, close - body);
  // An earlier quote followed by the hashes would have closed the literal.
  String closer = "\"" + String(hashes, '#');
  if (content.find(closer) != Str::npos) return none;
  return String(content);
}

bool is_float_suffix(Str s) { return s == "f16" || s == "f32" || s == "f64" || s == "f128"; }

}  // namespace fx::literal_detail

namespace fx {

using namespace literal_detail;

String string_literal_text(Str value) {
  String out;
  out.reserve(value.size() + 2);
  out += '"';
  for (size_t i = 0; i < value.size();) {
    size_t len;
    uint32_t c = utf8_decode(value, i, len);
    i += len;
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    // Control characters, and the text-direction controls (U+202A..U+202E,
    // U+2066..U+2069) that rustc denies unescaped in a literal, are written
    // as `\u{...}`: the value is the same, and the text shows what it is.
    bool direction = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || direction) {
      out += "\\u{";
      for (int shift = 12; shift >= 4; shift -= 4) {
        if (c >> shift) out += hex_digit(c >> shift);
      }
      out += hex_digit(c);
      out += '}';
      continue;
    }
    append_utf8(out, c);
  }
  out += '"';
  return out;
}

String integer_literal_text(uint64_t value) { return to_string(value); }

Opt<String> string_literal_value(const Token& literal) {
  if (!literal.is_literal()) return none;
  Str t = literal.text;
  if (t.size() >= 2 && t[0] == '"') return cooked_value(t);
  if (t.size() >= 3 && t[0] == 'r' && (t[1] == '"' || t[1] == '#')) return raw_value(t);
  return none;
}

Opt<IntegerParts> integer_literal_parts(const Token& literal) {
  if (!literal.is_literal()) return none;
  Str t = literal.text;
  if (t.empty() || !is_ascii_digit(t[0])) return none;
  size_t i;
  unsigned radix = number_radix(t);
  if (radix != 10) {
    bool hex = radix == 16;
    i = 2;
    bool any = false;
    for (; i < t.size() && (t[i] == '_' || (hex ? is_hex_digit(t[i]) : is_ascii_digit(t[i]))); ++i) {
      any = any || t[i] != '_';
    }
    if (!any) return none;
    // Binary and octal floats do not exist; `0b1f32` is no integer either.
    if (!hex && is_float_suffix(t.substr(i))) return none;
  } else {
    i = 0;
    while (i < t.size() && (is_ascii_digit(t[i]) || t[i] == '_')) ++i;
    if (i < t.size() && (t[i] == '.' || t[i] == 'e' || t[i] == 'E')) return none;
    if (is_float_suffix(t.substr(i))) return none;
  }
  return IntegerParts{t.substr(0, i), t.substr(i)};
}

bool is_float_literal(const Token& literal) {
  if (!literal.is_literal()) return false;
  Str t = literal.text;
  if (t.empty() || !is_ascii_digit(t[0])) return false;
  if (number_radix(t) != 10) return false;
  size_t i = 0;
  while (i < t.size() && (is_ascii_digit(t[i]) || t[i] == '_')) ++i;
  if (i < t.size() && (t[i] == '.' || t[i] == 'e' || t[i] == 'E')) return true;
  return is_float_suffix(t.substr(i));
}

}  // namespace fx
