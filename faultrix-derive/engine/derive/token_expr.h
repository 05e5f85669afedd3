// The argument tokens of a message with their field shorthand rewritten.
#pragma once

#include <cstdint>

#include "base/str.h"
#include "base/vec.h"
#include "derive/unraw.h"
#include "syntax/cursor.h"
#include "syntax/diagnostic.h"

namespace fx {

struct Field;

// A local the rewriting wrote for `.name` or `.N`: its entry in the
// rewritten stream and the member it names. The local must be found where
// the field pattern binds it, which only the container's fields can tell
// (see `resolve_shorthand_locals`).
struct ShorthandLocal {
  uint32_t entry;
  MemberUnraw member;
};

// The tokens after a format string, with `.name`, `.0`, `.0.1` shorthand at
// the start of an expression rewritten to `name`, `_0`, `_0.1`; each local
// written is appended to `locals`.
Result<TokenStream> parse_token_expr(Cursor& input, bool starts_expression, Vec<ShorthandLocal>& locals);

// Gives each recorded local in `tokens` that names one of `fields` the
// argument's location with the name resolution of the field's member, the
// span the field pattern binds it at: the argument and the field may come
// from different macro contexts. A local naming no field is left for rustc
// to report at the argument.
void resolve_shorthand_locals(TokenStream& tokens, const Vec<ShorthandLocal>& locals,
                              const Vec<Field>& fields);

}  // namespace fx
