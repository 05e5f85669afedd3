// Wire-format client of the engine's entry (run_derive.h).
#include "expand_tool/run_derive.h"

#include <vector>

#include "base/fail.h"
#include "bridge/entry.h"
#include "host/host_wire.h"

namespace fx::expand_tool {

// The writer is kept until the end because the spans it gathered while writing the input are
// needed again to decode the output.
DeriveRun run_derive(const TokenStream& input, uint32_t flags) {
  host::InputWriter writer;
  writer.flags(flags).stream(input);
  std::vector<uint8_t> bytes = writer.bytes();
  uint8_t* out = nullptr;
  size_t out_len = 0;
  int32_t status = faultrix_engine_expand(bytes.data(), bytes.size(), &out, &out_len);
  DeriveRun run;
  if (status != bridge::kOk) {
    // The message is copied by length before the engine's buffer is freed; a null pointer means
    // none came, so a fixed text stands in.
    run.failure = out != nullptr ? std::string(reinterpret_cast<const char*>(out), out_len)
                                 : std::string("faultrix engine: out of memory");
    faultrix_engine_free(out, out_len);
    return run;
  }
  host::OutputBuffer buffer;
  std::string error;
  bool read = host::read_output(out, out_len, buffer, error);
  // Freed before the read's result is checked, so a failed read releases it too.
  faultrix_engine_free(out, out_len);
  // The output's spans: the input's own for its ids, then the recipes'.
  std::vector<Span> spans = writer.spans();
  // Tokens are decoded only after a successful read; either failure leaves its reason in `error`.
  if (!read || !host::output_tokens(buffer, spans, run.output, error)) {
    internal_error("malformed output buffer: ", Str(error.data(), error.size()));
  }
  run.ok = true;
  return run;
}

}  // namespace fx::expand_tool
