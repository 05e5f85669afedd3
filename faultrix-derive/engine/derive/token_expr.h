// The argument tokens of a message with their field shorthand rewritten.
#pragma once

#include "syntax/cursor.h"
#include "syntax/diagnostic.h"
#include "tokens/str.h"

namespace fx {

// The tokens after a format string, with `.name`, `.0`, `.0.1` shorthand at
// the start of an expression rewritten to `name`, `_0`, `_0.1`.
Result<TokenStream> parse_token_expr(Cursor& input, bool starts_expression);

}  // namespace fx
