// Feeds arbitrary text, lexed into token trees, through the whole derive.
// Any token input must give output tokens: never a crash, a hang, or an
// internal-error exception.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "derive/lib.h"
#include "host/lexer.h"
#include "tokens/context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fx;
  std::string_view source(reinterpret_cast<const char*>(data), size);
  Context ctx;
  ContextScope scope(ctx);
  TokenStream input;
  LexError error;
  if (!lex(source, input, error)) return 0;
  try {
    TokenStream out = derive_error(input);
    (void)out.text();
  } catch (...) {
    // The bridge would report this as a panic; for the fuzzer it is a bug.
    __builtin_trap();
  }
  return 0;
}
