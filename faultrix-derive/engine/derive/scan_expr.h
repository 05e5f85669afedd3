// Finds where one format argument's expression ends, with a table-driven
// state machine, without building a syntax tree.
#pragma once

#include "syntax/cursor.h"
#include "syntax/diagnostic.h"

namespace fx {

// Moves the cursor to the end of one expression: in front of the `,` that
// ends it, or to the end. Fails with "unsupported expression" or the
// parser's error.
Status scan_expr(Cursor& input);

}  // namespace fx
