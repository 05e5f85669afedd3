// Input buffer to token stream.
//
// The buffer comes from our own Rust half, but it is still read as
// untrusted bytes: every offset, length, kind and span id is checked before
// it is used, so a mismatch between the two halves shows up as a clear
// message instead of a read out of bounds inside the compiler.

#include "base/str.h"
#include "base/vec.h"
#include "bridge/wire.h"
#include "tokens/chars.h"

namespace fx::decode_detail {

uint32_t read_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

String at_record(uint32_t index, const char* what) { return "record " + to_string(index) + ": " + what; }

}  // namespace fx::decode_detail

namespace fx::wire {

bool decode_input(const uint8_t* data, size_t len, DecodedInput& out, String& error) {
  using namespace decode_detail;
  if (data == nullptr) {
    error = "no input buffer";
    return false;
  }
  if (len < kInputHeaderWords * 4) {
    error = "input buffer shorter than its header";
    return false;
  }
  if (read_u32(data) != kMagic) {
    error = "input buffer has a wrong magic number";
    return false;
  }
  uint32_t flags = read_u32(data + 4);
  uint32_t span_count = read_u32(data + 8);
  uint32_t record_count = read_u32(data + 12);
  uint32_t text_len = read_u32(data + 16);
  if ((flags & ~kKnownFlags) != 0) {
    error = "input buffer has unknown flags";
    return false;
  }
  uint64_t expected = kInputHeaderWords * 4 + uint64_t{record_count} * kRecordWords * 4 + text_len;
  if (expected != len) {
    error = "input buffer is " + to_string(len) + " bytes but its header describes " + to_string(expected);
    return false;
  }
  // The span table is sized from the header before any record is read, so
  // its count is bounded by what the records can name: at most three ids
  // each (a group's whole, open and close spans). A larger count could only
  // make the engine reserve memory that no record refers to.
  if (uint64_t{span_count} > uint64_t{record_count} * kMaxSpansPerRecord) {
    error = "input buffer declares " + to_string(span_count) + " spans but its " + to_string(record_count) +
            " records can name at most " + to_string(uint64_t{record_count} * kMaxSpansPerRecord);
    return false;
  }
  const uint8_t* records = data + kInputHeaderWords * 4;
  Str text(reinterpret_cast<const char*>(records + size_t{record_count} * kRecordWords * 4), text_len);
  if (utf8_valid_prefix(text) != text.size()) {
    error = "input text is not valid UTF-8";
    return false;
  }

  out.flags = flags;
  out.span_count = span_count;
  Vec<Token>& entries = out.stream.mutable_entries();
  entries.clear();
  entries.reserve(record_count);
  // Indices of the group entries still open.
  Vec<size_t> open;
  // What is wrong with record `i`, reported once below.
  const char* problem = nullptr;
  uint32_t i = 0;
  for (; i < record_count && problem == nullptr; ++i) {
    const uint8_t* r = records + size_t{i} * kRecordWords * 4;
    uint32_t kind = read_u32(r);
    uint32_t flag = read_u32(r + 4);
    uint32_t span = read_u32(r + 8);
    uint32_t a = read_u32(r + 12);
    uint32_t b = read_u32(r + 16);
    if (span > span_count) {
      problem = "span id out of range";
      continue;
    }
    Token t;
    t.span = Span{span};
    switch (static_cast<RecordKind>(kind)) {
      case RecordKind::Ident:
      case RecordKind::Punct:
      case RecordKind::Literal: {
        bool punct = static_cast<RecordKind>(kind) == RecordKind::Punct;
        if (flag > (punct ? 1u : 0u)) {
          problem = "invalid flag";
        } else if (b == 0 || uint64_t{a} + b > text_len) {
          problem = "token text out of range";
        } else if (!is_char_boundary(text, a) || !is_char_boundary(text, a + b)) {
          // Token text must be whole characters of the (valid) text area.
          problem = "token text splits a character";
        } else if (punct && (b != 1 || !is_punct_char(text[a]))) {
          problem = "invalid punctuation";
        } else {
          t.text = text.substr(a, b);
          t.kind = punct ? TokenKind::Punct : kind == 0 ? TokenKind::Ident : TokenKind::Literal;
          t.flag = static_cast<uint8_t>(flag);
          entries.push_back(t);
        }
        break;
      }
      case RecordKind::GroupOpen:
        if (flag > 3) {
          problem = "invalid delimiter";
        } else if (a > span_count || b > span_count) {
          problem = "delimiter span id out of range";
        } else {
          t.kind = TokenKind::Group;
          t.flag = static_cast<uint8_t>(flag);
          t.span_open = Span{a};
          t.span_close = Span{b};
          open.push_back(entries.size());
          entries.push_back(t);
        }
        break;
      case RecordKind::GroupClose:
        if (flag != 0 || span != 0 || a != 0 || b != 0) {
          problem = "group close with non-zero fields";
        } else if (open.empty()) {
          problem = "group close without an open group";
        } else {
          entries[open.back()].len = static_cast<uint32_t>(entries.size() - open.back() - 1);
          open.pop_back();
        }
        break;
      default: problem = "unknown record kind"; break;
    }
  }
  if (problem != nullptr) {
    error = at_record(i - 1, problem);
    return false;
  }
  if (!open.empty()) {
    error = "input ends inside a group";
    return false;
  }
  return true;
}

}  // namespace fx::wire
