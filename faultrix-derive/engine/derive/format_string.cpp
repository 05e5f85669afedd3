// The one reading of a format string. Its rules are those of the
// formatting macro as far as the derive needs them: `{{` is an escaped
// brace, a placeholder's argument is a number or an identifier, and its
// format spec runs to the next `}`. The argument is read at the `{` that
// opens the placeholder and the reading goes on right after it, so the
// spec is also text: a placeholder that the macro would refuse (a `{`
// inside a spec) is read no further than its argument.
#include "derive/format_string.h"

#include "base/str.h"
#include "tokens/chars.h"

namespace fx {

Str take_int(Str& text) {
  // Digits are ASCII, so they are read byte by byte.
  size_t n = 0;
  while (n < text.size() && is_ascii_digit(text[n])) ++n;
  Str taken = text.substr(0, n);
  text.remove_prefix(n);
  return taken;
}

Str take_ident(Str& text) {
  // Format strings name arguments by the identifier rules of the language,
  // so a name may continue with any character an identifier may.
  size_t n = 0;
  while (n < text.size()) {
    size_t len;
    uint32_t c = utf8_decode(text, n, len);
    if (!is_id_continue(c)) break;
    n += len;
  }
  Str taken = text.substr(0, n);
  text.remove_prefix(n);
  return taken;
}

FormatString scan_format_string(Str message) {
  using Kind = FormatPiece::Kind;
  FormatString out;
  Str rest = message;
  while (!rest.empty()) {
    // The text up to and with the next `{`, or with both braces of `{{`.
    size_t open = rest.find('{');
    size_t end = open == Str::npos ? rest.size() : open + 1;
    bool escaped = end < rest.size() && rest[end] == '{';
    if (escaped) ++end;
    out.pieces.push_back({Kind::Text, false, rest.substr(0, end), {}});
    rest.remove_prefix(end);
    if (open == Str::npos) break;
    out.has_braces = true;
    if (escaped) continue;
    if (rest.empty()) {
      out.pieces.push_back({Kind::Malformed, false, {}, {}});
      break;
    }

    Kind kind = Kind::Text;
    Str argument;
    size_t len = 0;
    if (is_ascii_digit(rest.front())) {
      kind = Kind::Index;
      argument = take_int(rest);
    } else if (is_id_start(utf8_decode(rest, 0, len)) && rest.substr(0, 2) != "r#") {
      // A raw identifier is no name the macro takes: the placeholder is text.
      kind = Kind::Name;
      argument = take_ident(rest);
    }
    size_t close = rest.find('}');
    Str spec = rest.substr(0, close == Str::npos ? rest.size() : close);
    if (kind != Kind::Text) out.pieces.push_back({kind, close != Str::npos, argument, spec});
    // The names of `name$` counts in the format spec: a width, or a
    // precision after `.`.
    if (spec.find('$') == Str::npos) continue;
    size_t pos = 0;
    while (pos < spec.size()) {
      uint32_t c = utf8_decode(spec, pos, len);
      if (!is_id_start(c)) {
        pos += len == 0 ? 1 : len;
        continue;
      }
      Str after = spec.substr(pos);
      Str name = take_ident(after);
      pos += name.size();
      if (!after.empty() && after.front() == '$') out.pieces.push_back({Kind::Count, false, name, {}});
    }
  }
  if (!out.has_braces) out.has_braces = message.find('}') != Str::npos;
  return out;
}

}  // namespace fx
