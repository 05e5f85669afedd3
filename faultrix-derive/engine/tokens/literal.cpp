// Literal tokens: writing string and integer literals, reading them back.
#include "tokens/literal.h"
#include "tokens/opt.h"
#include "tokens/str.h"

namespace fx::literal_detail {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
uint32_t hex_value(char c) {
  if (is_digit(c)) return static_cast<uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
  return static_cast<uint32_t>(c - 'A' + 10);
}

void append_utf8(String& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one character at `i`, advancing `i`. A malformed sequence decodes
// as U+FFFD and consumes one byte, so any byte string yields valid text.
uint32_t next_char(Str s, size_t& i) {
  unsigned char b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  size_t len;
  uint32_t min;
  if ((b0 & 0xE0) == 0xC0) { len = 2; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { len = 3; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { len = 4; min = 0x10000; }
  else { ++i; return 0xFFFD; }
  if (i + len > s.size()) { ++i; return 0xFFFD; }
  uint32_t cp = b0 & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) { ++i; return 0xFFFD; }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return 0xFFFD; }
  i += len;
  return cp;
}

// Processes the escape whose backslash is at `i`; false when it is not a
// valid escape of a string literal.
bool unescape(Str t, size_t& i, String& out) {
  if (i + 1 >= t.size()) return false;
  char e = t[i + 1];
  switch (e) {
    case 'n': out += '\n'; i += 2; return true;
    case 'r': out += '\r'; i += 2; return true;
    case 't': out += '\t'; i += 2; return true;
    case '\\': out += '\\'; i += 2; return true;
    case '0': out += '\0'; i += 2; return true;
    case '\'': out += '\''; i += 2; return true;
    case '"': out += '"'; i += 2; return true;
    case 'x': {
      if (i + 3 >= t.size() || !is_hex(t[i + 2]) || !is_hex(t[i + 3])) return false;
      uint32_t v = hex_value(t[i + 2]) * 16 + hex_value(t[i + 3]);
      if (v > 0x7F) return false;
      out += static_cast<char>(v);
      i += 4;
      return true;
    }
    case 'u': {
      size_t j = i + 2;
      if (j >= t.size() || t[j] != '{') return false;
      ++j;
      if (j < t.size() && t[j] == '_') return false;
      uint32_t v = 0;
      int digits = 0;
      for (; j < t.size() && t[j] != '}'; ++j) {
        if (t[j] == '_') continue;
        if (!is_hex(t[j]) || ++digits > 6) return false;
        v = v * 16 + hex_value(t[j]);
      }
      if (j >= t.size() || digits == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
      append_utf8(out, v);
      i = j + 1;
      return true;
    }
    case '\n':
    case '\r': {
      // A backslash before a line break drops the break and the
      // indentation of the next line.
      size_t j = i + 1;
      if (t[j] == '\r') {
        if (j + 1 >= t.size() || t[j + 1] != '\n') return false;
        ++j;
      }
      ++j;
      while (j < t.size() && (t[j] == ' ' || t[j] == '\t' || t[j] == '\n' || t[j] == '\r')) ++j;
      i = j;
      return true;
    }
    default:
      return false;
  }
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
    uint32_t c = next_char(value, i);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u{";
      if (c >= 0x10) out += kHex[c >> 4];
      out += kHex[c & 0xF];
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
  if (t.empty() || !is_digit(t[0])) return none;
  size_t i;
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'o' || t[1] == 'b')) {
    bool hex = t[1] == 'x';
    i = 2;
    bool any = false;
    for (; i < t.size() && (t[i] == '_' || (hex ? is_hex(t[i]) : is_digit(t[i]))); ++i) any = any || t[i] != '_';
    if (!any) return none;
    // Binary and octal floats do not exist; `0b1f32` is no integer either.
    if (!hex && is_float_suffix(t.substr(i))) return none;
  } else {
    i = 0;
    while (i < t.size() && (is_digit(t[i]) || t[i] == '_')) ++i;
    if (i < t.size() && (t[i] == '.' || t[i] == 'e' || t[i] == 'E')) return none;
    if (is_float_suffix(t.substr(i))) return none;
  }
  return IntegerParts{t.substr(0, i), t.substr(i)};
}

bool is_float_literal(const Token& literal) {
  if (!literal.is_literal()) return false;
  Str t = literal.text;
  if (t.empty() || !is_digit(t[0])) return false;
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'o' || t[1] == 'b')) return false;
  size_t i = 0;
  while (i < t.size() && (is_digit(t[i]) || t[i] == '_')) ++i;
  if (i < t.size() && (t[i] == '.' || t[i] == 'e' || t[i] == 'E')) return true;
  return is_float_suffix(t.substr(i));
}

}  // namespace fx
