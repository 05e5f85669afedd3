// The C ABI the proc-macro calls, and the guarded driver behind it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/str.h"
#include "tokens/token.h"

// Expands one derive. Code 0 (kOk): `*out` is an output buffer (wire.h).
// Non-zero: `*out` is a UTF-8 message for a panic, or null when even that
// could not be allocated. Either way the caller releases `*out` with
// faultrix_engine_free. Never throws.
extern "C" int32_t faultrix_engine_expand(const uint8_t* input, size_t len, uint8_t** out,
                                          size_t* out_len) noexcept;
extern "C" void faultrix_engine_free(uint8_t* out, size_t out_len) noexcept;

namespace fx::bridge {

// What faultrix_engine_expand returns.
enum ExpandCode : int32_t {
  kOk = 0,
  kMalformedInput = 1,
  // A bug in the engine; the message asks for a report.
  kInternalError = 2,
  // The engine ran out of memory; the message names the item and its size,
  // and `*out` stays null when not even the message could be allocated.
  kOutOfMemory = 3,
};

// What faultrix_engine_expand does, with the derive passed in: decodes the
// input, runs `derive` inside a fresh Context, encodes the result, and turns every
// exception into a status and message. Tests pass their own `derive`.
using DeriveFn = TokenStream (*)(const TokenStream& input);
int32_t expand_guarded(const uint8_t* input, size_t len, uint8_t** out, size_t* out_len,
                       DeriveFn derive) noexcept;

}  // namespace fx::bridge
