// The derive's entry: item tokens in, tokens to splice out.
#pragma once

#include "base/str.h"
#include "tokens/token.h"

namespace fx {

// Parses the input as a derive input; a parse failure yields its compile
// error alone, anything else goes through `derive`. Runs inside an installed
// Context.
TokenStream derive_error(const TokenStream& input);

}  // namespace fx
