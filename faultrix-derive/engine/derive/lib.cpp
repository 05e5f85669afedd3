// The derive's entry.
#include "derive/lib.h"

#include "base/str.h"
#include "derive/expand.h"
#include "syntax/diagnostic.h"
#include "syntax/parse.h"

namespace fx {

TokenStream derive_error(const TokenStream& input) {
  Result<tree::DeriveInput> parsed = parse_derive_input(input);
  // Without a parsed item there is nothing to write fallback impls for: the
  // parser's error is the whole output.
  if (!parsed.ok()) return to_compile_error(parsed.error());
  return derive(parsed.value());
}

}  // namespace fx
