// The host side of the wire format (bridge/wire.h): what the proc-macro
// does with the engine's buffers, for the C++ that stands in for it. The
// faultrix-expand tool runs the derive through it, the bridge's tests and
// fuzzer write their inputs and read the outputs with it. The derive itself
// never compiles it: rustc's side is src/lib.rs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/wire.h"
#include "tokens/span.h"
#include "tokens/token.h"

namespace fx::host {

// Writes an input buffer the way the proc-macro does: every token gets a
// fresh span id, a group three (whole, open, close), in order.
class InputWriter {
 public:
  InputWriter& flags(uint32_t f) {
    flags_ = f;
    return *this;
  }
  InputWriter& ident(std::string_view text, Span span = Span::call_site());
  InputWriter& punct(char c, bool joint = false, Span span = Span::call_site());
  InputWriter& literal(std::string_view text, Span span = Span::call_site());
  // `delimiter` as the wire carries it (a Delimiter; tests also write
  // others).
  InputWriter& open(uint32_t delimiter, Span whole = Span::call_site(), Span open = Span::call_site(),
                    Span close = Span::call_site());
  InputWriter& close();
  // Appends the trees of a stream, each id standing for the token's span.
  InputWriter& stream(const TokenStream& ts);

  // The number of span ids written, and the span each stands for (index 0
  // is the call site).
  uint32_t span_count() const { return static_cast<uint32_t>(spans_.size() - 1); }
  const std::vector<Span>& spans() const { return spans_; }
  // The records (wire::kRecordWords words each) and the text area, open to
  // tests that write malformed buffers.
  std::vector<uint32_t>& words() { return words_; }
  std::string& text() { return text_; }

  std::vector<uint8_t> bytes() const;

 private:
  InputWriter& token(wire::RecordKind kind, uint32_t flag, std::string_view text, Span span);
  uint32_t span_id(Span span);

  std::vector<uint32_t> words_;
  std::string text_;
  std::vector<Span> spans_{Span::call_site()};
  uint32_t flags_ = 0;
};

// An output buffer split into its parts.
struct OutputBuffer {
  std::vector<std::array<uint32_t, wire::kRecipeWords>> recipes;
  std::vector<std::array<uint32_t, wire::kRecordWords>> records;
  std::string text;
};

// Splits an output buffer, checking its header against its length. False
// with a description in `error` when the framing is off.
bool read_output(const uint8_t* data, size_t len, OutputBuffer& out, std::string& error);

// The tokens of an output buffer, made in the installed Context, as the
// proc-macro builds them: `spans` holds what the input's ids stand for and
// grows by one span per recipe (a resolved span, or for a join its first
// span, as the proc-macro falls back to); a text record is lexed into
// call-site trees. False with a description in `error` on a record that
// names an unknown span or kind, text out of range, or unbalanced groups.
bool output_tokens(const OutputBuffer& buffer, std::vector<Span>& spans, TokenStream& out,
                   std::string& error);

}  // namespace fx::host
