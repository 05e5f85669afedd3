// Broken invariants inside the engine.
//
// A bug (never a user mistake: those are diagnostics) throws InternalError.
// The bridge's entry catches it and hands its message to the Rust side,
// which turns it into a panic; nothing escapes into rustc. The message is
// stored inline, so the error outlives the call's arena and needs no
// allocation while it is thrown.
#pragma once

#include <cstdint>

#include "base/str.h"

namespace fx {

struct InternalError {
  char message[256];
};

// Throws InternalError with the pieces joined (cut at the buffer's size).
[[noreturn]] void internal_error(Str a, Str b = Str(), Str c = Str(), Str d = Str(), Str e = Str(),
                                 Str f = Str());
// The same with a number between the pieces: "<a><number><b>".
[[noreturn]] void internal_error_number(Str a, uint64_t number, Str b = Str());

}  // namespace fx
