// A message's format string read once, as the formatting macro will read
// it: the text, each placeholder's argument with the format spec after it,
// and the names its widths and precisions take (`{:width$}`). What the
// derive does with a message reads these pieces instead of the text.
#pragma once

#include <cstdint>

#include "base/str.h"
#include "base/vec.h"

namespace fx {

struct FormatPiece {
  enum class Kind : uint8_t {
    // Text the macro prints as it is: `{{` and `}}` included, and the `{`
    // that opens the placeholder after it.
    Text,
    // The argument a placeholder names by its position, `text` its digits.
    Index,
    // The argument a placeholder names by an identifier, `text` the name.
    Name,
    // A name that a width or precision gives with `name$`.
    Count,
    // A `{` that ends the string: no formatting macro takes it.
    Malformed,
  };
  Kind kind;
  // Index and Name: whether a `}` follows the argument.
  bool closed;
  Str text;
  // Index and Name: what follows the argument up to the next `}` (`:?`,
  // `:>8`; empty for `{name}`), or up to the end when none follows. The
  // Text pieces after the argument hold these characters too.
  Str spec;
};

// The pieces of `message`, in its order, pointing into it. A placeholder
// without an argument (`{}`, `{:?}`) or with one the macro cannot take by
// name (`{r#type}`) is text, its names given by `$` counted all the same.
struct FormatString {
  Vec<FormatPiece> pieces;
  // Whether the message has a `{` or a `}`: only then is it a format
  // string the macro must read rather than text to write as it is.
  bool has_braces = false;
};
FormatString scan_format_string(Str message);

// Remove and return the longest prefix of ASCII digits (take_int), or of
// characters that may continue an identifier (take_ident: letters of any
// script, digits, `_`); the whole text when all of it qualifies.
Str take_int(Str& text);
Str take_ident(Str& text);

}  // namespace fx
