// Runs the derive on one item through the engine's C ABI entry, exactly as
// the proc-macro does: the item is written in the wire format, the entry
// expands it (with its depth guard and its exception barrier), and the
// output buffer is read back into tokens whose spans are the item's own
// lexed spans, so diagnostics can be placed in the source text.
#pragma once

#include <cstdint>
#include <string>

#include "tokens/token.h"

namespace fx::expand_tool {

struct DeriveRun {
  // True when the entry returned tokens; false when it failed, with its
  // message in `failure` (the proc-macro would panic with it).
  bool ok = false;
  TokenStream output;
  std::string failure;
};

// Expands `input` (tokens with spans of the installed Context) with the
// host flags `flags` of the wire format (wire.h). The output's spans are
// made in the installed Context: spans of the input are reused, recipes
// become resolved spans.
DeriveRun run_derive(const TokenStream& input, uint32_t flags);

}  // namespace fx::expand_tool
