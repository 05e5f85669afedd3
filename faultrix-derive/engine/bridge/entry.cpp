// The engine's only door: the C ABI function the proc-macro calls.
//
// It runs inside rustc, so nothing may escape it: every C++ exception is
// caught and returned as a status with a message, which the Rust side turns
// into a panic (rustc then reports a failed derive instead of aborting).
// Input of any nesting depth is safe to pass in: every walk over it keeps
// its own stack, and the parts that nest (types, format arguments) refuse
// input past their limit with an ordinary compile error at the first token
// too deep.
#include "bridge/entry.h"

#include <cstdlib>
#include <cstring>
#include <exception>

#include "base/fail.h"
#include "base/str.h"
#include "base/vec.h"
#include "bridge/wire.h"
#include "derive/lib.h"
#include "tokens/context.h"

namespace fx::entry_detail {

using namespace fx::bridge;

// Copies bytes into a malloc'd buffer that faultrix_engine_free releases.
bool hand_out(const void* bytes, size_t len, uint8_t** out, size_t* out_len) noexcept {
  void* p = std::malloc(len == 0 ? 1 : len);
  if (p == nullptr) return false;
  if (len != 0) std::memcpy(p, bytes, len);
  *out = static_cast<uint8_t*>(p);
  *out_len = len;
  return true;
}

// Hands out "<prefix><detail>" as the failure message. Allocates nothing
// but the buffer itself, so it is safe to call while handling bad_alloc.
int32_t fail(int32_t status, const char* prefix, const char* detail, uint8_t** out,
             size_t* out_len) noexcept {
  size_t a = std::strlen(prefix);
  size_t b = std::strlen(detail);
  void* p = std::malloc(a + b + 1);
  if (p == nullptr) return kOutOfMemory;
  std::memcpy(p, prefix, a);
  std::memcpy(static_cast<char*>(p) + a, detail, b);
  *out = static_cast<uint8_t*>(p);
  *out_len = a + b;
  return status;
}

int32_t expand(const uint8_t* input, size_t len, uint8_t** out, size_t* out_len, DeriveFn derive) {
  // The context comes first: the decoded tokens live in its arena. The
  // host spans and capabilities are declared once the header is read.
  Context ctx;
  ContextScope scope(ctx);
  wire::DecodedInput decoded;
  String error;
  if (!wire::decode_input(input, len, decoded, error)) {
    return fail(kMalformedInput, "faultrix engine: malformed input buffer: ", error.c_str(), out, out_len);
  }
  ctx.set_host_spans(decoded.span_count);
  ctx.set_can_join((decoded.flags & wire::kFlagCanJoin) != 0);
  ctx.set_can_provide((decoded.flags & wire::kFlagCanProvide) != 0);
  TokenStream result = derive(decoded.stream);
  Vec<uint8_t> bytes = wire::encode_output(result, ctx);
  if (!hand_out(bytes.data(), bytes.size(), out, out_len)) {
    return fail(kInternalError, "faultrix engine: internal error: ", "out of memory", out, out_len);
  }
  return kOk;
}

}  // namespace fx::entry_detail

namespace fx::bridge {

int32_t expand_guarded(const uint8_t* input, size_t len, uint8_t** out, size_t* out_len,
                       DeriveFn derive) noexcept {
  using entry_detail::fail;
  if (out == nullptr || out_len == nullptr) return kInternalError;
  *out = nullptr;
  *out_len = 0;
  try {
    return entry_detail::expand(input, len, out, out_len, derive);
  } catch (const InternalError& e) {
    return fail(kInternalError, "faultrix engine: internal error: ", e.message, out, out_len);
  } catch (const std::exception& e) {
    return fail(kInternalError, "faultrix engine: internal error: ", e.what(), out, out_len);
  } catch (...) {
    return fail(kInternalError, "faultrix engine: internal error: ", "unknown exception", out, out_len);
  }
}

}  // namespace fx::bridge

extern "C" int32_t faultrix_engine_expand(const uint8_t* input, size_t len, uint8_t** out,
                                          size_t* out_len) noexcept {
  return fx::bridge::expand_guarded(input, len, out, out_len, &fx::derive_error);
}

extern "C" void faultrix_engine_free(uint8_t* out, size_t out_len) noexcept {
  (void)out_len;
  std::free(out);
}
