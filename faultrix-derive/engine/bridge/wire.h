// The wire format between the proc-macro (src/lib.rs) and the engine.
//
// Every number is a little-endian u32. The Rust side writes the input:
//
//   header   magic, flags, span_count, record_count, text_len
//   records  record_count x (kind, flag, span, a, b)
//   text     text_len bytes of UTF-8
//
// Span id 0 is the call site; ids 1..span_count are spans the Rust side
// keeps for the call. The engine writes the output:
//
//   header   magic, recipe_count, record_count, text_len
//   recipes  recipe_count x (kind, a, b); recipe i defines span id
//            span_count + 1 + i and refers only to earlier ids
//   records  as in the input (a group open's delimiter spans are unused)
//   text
//
// Records: ident / punct / literal carry the byte offset (a) and length (b)
// of their text; a punct's flag is its spacing; a group open's flag is its
// delimiter, its span the whole group's, a and b the spans of the open and
// close delimiters; a group close has all fields 0. A text record stands
// for whole trees at the call site written as source text (a and b as for a
// token, span 0): the Rust side parses it into those trees.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/str.h"
#include "base/vec.h"
#include "tokens/token.h"

namespace fx {
class Context;
}

namespace fx::wire {

constexpr uint32_t kMagic = 0x46585731;  // "FXW1"

// Input header flags.
constexpr uint32_t kFlagCanJoin = 1u << 0;
constexpr uint32_t kFlagCanProvide = 1u << 1;
constexpr uint32_t kKnownFlags = kFlagCanJoin | kFlagCanProvide;

enum class RecordKind : uint32_t {
  Ident = 0,
  Punct = 1,
  Literal = 2,
  GroupOpen = 3,
  GroupClose = 4,
  Text = 5
};
// A MixedSite recipe takes no inputs (a and b are 0).
enum class RecipeKind : uint32_t { ResolvedAt = 0, Join = 1, MixedSite = 2 };

constexpr size_t kInputHeaderWords = 5;
constexpr size_t kOutputHeaderWords = 4;
constexpr size_t kRecordWords = 5;
constexpr size_t kRecipeWords = 3;
// A record names at most this many span ids (a group open: the group's and
// its two delimiters').
constexpr uint64_t kMaxSpansPerRecord = 3;

// What the decoder read from an input buffer. Token text points into the
// buffer, which must outlive `stream`.
struct DecodedInput {
  uint32_t flags = 0;
  uint32_t span_count = 0;
  TokenStream stream;
};

// Reads and fully validates an input buffer: header (every count against
// what the buffer can hold), bounds of every
// record and its text, record kinds and flags, span ids within span_count,
// balanced groups, UTF-8 text, one-character punctuation. Returns false
// with a description in `error` when anything is off.
bool decode_input(const uint8_t* data, size_t len, DecodedInput& out, String& error);

// Writes `stream` as an output buffer. Span ids above the context's host
// span count are turned into recipes, numbered densely in order of first
// use (a recipe's own inputs before it). Throws InternalError on a span
// id the context does not know.
Vec<uint8_t> encode_output(const TokenStream& stream, const Context& ctx);

}  // namespace fx::wire
