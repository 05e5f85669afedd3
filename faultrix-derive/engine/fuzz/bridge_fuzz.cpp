// Feeds the C entry point what the proc-macro could hand it, and worse.
// The first byte picks the mode: odd, the rest is Rust text that is lexed and
// written as a well-formed input buffer (so the whole derive runs behind the
// bridge); even, the rest is taken as a raw buffer. Either way the call must
// return a status with a buffer to free, never crash and never fail
// internally, and a well-formed input must never come back as malformed.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bridge/entry.h"
#include "host/host_wire.h"
#include "host/lexer.h"
#include "tokens/context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fx;
  if (size == 0) return 0;
  const bool structured = (data[0] & 1) != 0;
  std::vector<uint8_t> buffer;
  if (structured) {
    std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
    Context lex_ctx;
    ContextScope scope(lex_ctx);
    TokenStream ts;
    LexError error;
    if (!lex(source, ts, error, /*record_spans=*/false)) return 0;
    buffer = host::InputWriter().flags(data[0] & 2 ? wire::kFlagCanProvide : 0).stream(ts).bytes();
  } else {
    buffer.assign(data + 1, data + size);
  }
  uint8_t* out = nullptr;
  size_t out_len = 0;
  int32_t status = faultrix_engine_expand(buffer.data(), buffer.size(), &out, &out_len);
  if (structured && status != bridge::kOk) __builtin_trap();
  // Whatever the buffer, an internal error is a bug: malformed input is
  // reported as such, and a failed container check in this checked build
  // is an internal error.
  if (status == bridge::kInternalError) __builtin_trap();
  faultrix_engine_free(out, out_len);
  return 0;
}
