// The host side of the wire format (host_wire.h).
#include "host/host_wire.h"

#include "host/lexer.h"
#include "tokens/context.h"
#include "tokens/walk.h"

namespace fx::host_wire_detail {

// Writes the low byte first whatever the machine's own byte order: 0x01020304 goes out as 04 03 02
// 01. get_word is its exact inverse, and the two must change together.
void put_word(std::vector<uint8_t>& out, uint32_t w) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

// Reads single bytes, so `p` needs no alignment, but four bytes must be readable there. Each byte
// is widened before its shift: a plain uint8_t promotes to int, where a top byte of 0x80 or more
// shifted by 24 would not fit.
uint32_t get_word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Returns false in every case, so a caller can record the reason and leave in one statement.
bool fail(std::string& error, const char* what) {
  error = what;
  return false;
}

}  // namespace fx::host_wire_detail

namespace fx::host {

using namespace host_wire_detail;

// Ids are indices into `spans_`. Slot 0 is taken by the call site from the start, so the first
// token gets id 1, and span_count() after the push is the index just filled.
uint32_t InputWriter::span_id(Span span) {
  spans_.push_back(span);
  return span_count();
}

// The offset is taken before the append, so it points at this token's first byte. After `ab`, a
// token `+` is recorded with offset 2 and length 1.
InputWriter& InputWriter::token(wire::RecordKind kind, uint32_t flag, std::string_view text, Span span) {
  uint32_t offset = static_cast<uint32_t>(text_.size());
  text_.append(text);
  words_.insert(words_.end(), {static_cast<uint32_t>(kind), flag, span_id(span), offset,
                               static_cast<uint32_t>(text.size())});
  return *this;
}

InputWriter& InputWriter::ident(std::string_view text, Span span) {
  return token(wire::RecordKind::Ident, 0, text, span);
}

// The view points at the parameter `c`, which is enough because token() copies the text before it
// returns.
InputWriter& InputWriter::punct(char c, bool joint, Span span) {
  return token(wire::RecordKind::Punct, joint ? 1 : 0, std::string_view(&c, 1), span);
}

InputWriter& InputWriter::literal(std::string_view text, Span span) {
  return token(wire::RecordKind::Literal, 0, text, span);
}

// The declarators run left to right, which fixes the id order as whole, open, close: 1, 2, 3 in a
// fresh writer. The last two ids sit where other records keep text offset and length.
InputWriter& InputWriter::open(uint32_t delimiter, Span whole, Span open, Span close) {
  uint32_t w = span_id(whole), a = span_id(open), b = span_id(close);
  words_.insert(words_.end(), {static_cast<uint32_t>(wire::RecordKind::GroupOpen), delimiter, w, a, b});
  return *this;
}

InputWriter& InputWriter::close() {
  words_.insert(words_.end(), {static_cast<uint32_t>(wire::RecordKind::GroupClose), 0, 0, 0, 0});
  return *this;
}

// The first callback writes a record for each entry, the second the close record that ends a
// group, so nesting becomes a flat, balanced sequence.
InputWriter& InputWriter::stream(const TokenStream& ts) {
  walk_entries(
      ts.begin(), ts.end(),
      [&](const Token& t) {
        switch (t.kind) {
          case TokenKind::Ident: ident(std::string_view(t.text), t.span); break;
          case TokenKind::Punct: punct(t.punct_char(), t.joint(), t.span); break;
          case TokenKind::Literal: literal(std::string_view(t.text), t.span); break;
          case TokenKind::Group: open(t.flag, t.span, t.span_open, t.span_close); break;
        }
      },
      [&](const Token&) { close(); });
  return *this;
}

// Counts are computed here from the current contents, so edits made through words() and text()
// show up in the header. The record count rounds down: leftover words that don't fill a record are
// written but not counted.
std::vector<uint8_t> InputWriter::bytes() const {
  std::vector<uint8_t> out;
  out.reserve((wire::kInputHeaderWords + words_.size()) * 4 + text_.size());
  const uint32_t header[wire::kInputHeaderWords] = {wire::kMagic, flags_, span_count(),
                                                    static_cast<uint32_t>(words_.size() / wire::kRecordWords),
                                                    static_cast<uint32_t>(text_.size())};
  for (uint32_t w : header) put_word(out, w);
  for (uint32_t w : words_) put_word(out, w);
  out.insert(out.end(), text_.begin(), text_.end());
  return out;
}

bool read_output(const uint8_t* data, size_t len, OutputBuffer& out, std::string& error) {
  constexpr size_t kHeader = wire::kOutputHeaderWords * 4;
  if (data == nullptr || len < kHeader) return fail(error, "output buffer shorter than its header");
  if (get_word(data) != wire::kMagic) return fail(error, "output buffer has a wrong magic number");
  uint64_t recipes = get_word(data + 4);
  uint64_t records = get_word(data + 8);
  uint64_t text_len = get_word(data + 12);
  uint64_t records_at = kHeader + recipes * wire::kRecipeWords * 4;
  uint64_t text_at = records_at + records * wire::kRecordWords * 4;
  // The sizes are summed in 64 bits, so large 32-bit counts cannot wrap into a match. This
  // equality must hold before the resizes and reads below: it bounds both counts by bytes really
  // present.
  if (text_at + text_len != len) return fail(error, "output buffer length does not match its header");
  out.recipes.resize(recipes);
  out.records.resize(records);
  const uint8_t* p = data + kHeader;
  for (auto& recipe : out.recipes) {
    for (uint32_t& w : recipe) w = get_word(p), p += 4;
  }
  for (auto& record : out.records) {
    for (uint32_t& w : record) w = get_word(p), p += 4;
  }
  out.text.assign(reinterpret_cast<const char*>(p), text_len);
  return true;
}

// Needs an installed Context. On failure `spans` and `out` keep whatever was added before the bad
// entry.
bool output_tokens(const OutputBuffer& buffer, std::vector<Span>& spans, TokenStream& out,
                   std::string& error) {
  Context& ctx = Context::current();
  for (const auto& [kind, a, b] : buffer.recipes) {
    // The limit grows with each recipe. With 4 input spans, the first recipe may name 0 to 3 and
    // creates id 4, which the second may then use. `b` is checked even for kinds that read only
    // `a`.
    if (a >= spans.size() || b >= spans.size()) return fail(error, "recipe refers to an unknown span");
    switch (static_cast<wire::RecipeKind>(kind)) {
      case wire::RecipeKind::ResolvedAt: spans.push_back(ctx.resolved_at(spans[a], spans[b])); break;
      // A join is answered with its first span, as the proc-macro does
      // where the compiler cannot join; a mixed-site recipe names span 0.
      case wire::RecipeKind::Join:
      case wire::RecipeKind::MixedSite: spans.push_back(spans[a]); break;
      default: return fail(error, "unknown recipe kind");
    }
  }
  // Positions of the groups still open, innermost last.
  std::vector<size_t> open;
  for (const auto& [kind, flag, id, a, b] : buffer.records) {
    // Checked for every kind, so a close or text record must carry a valid id too, though its span
    // goes unused.
    if (id >= spans.size()) return fail(error, "record refers to an unknown span");
    Span span = spans[id];
    // The init captures copy `a` and `b` because structured bindings cannot be captured directly
    // before C++20. The sum is 64-bit: offset 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits
    // and pass.
    auto text = [&, a = a, b = b](Str& t) {
      if (uint64_t{a} + b > buffer.text.size()) return false;
      t = Str(buffer.text.data() + a, b);
      return true;
    };
    Str t;
    switch (static_cast<wire::RecordKind>(kind)) {
      case wire::RecordKind::Ident:
        if (!text(t)) return fail(error, "token text out of range");
        out.ident(t, span);
        break;
      case wire::RecordKind::Punct:
        if (!text(t)) return fail(error, "token text out of range");
        if (t.size() != 1) return fail(error, "punctuation is not one character");
        out.punct(t[0], flag == 1 ? Spacing::Joint : Spacing::Alone, span);
        break;
      case wire::RecordKind::Literal:
        if (!text(t)) return fail(error, "token text out of range");
        out.literal(t, span);
        break;
      case wire::RecordKind::GroupOpen:
        // Must precede the cast, so that only values up to Delimiter::None become a Delimiter.
        if (flag > static_cast<uint32_t>(Delimiter::None)) return fail(error, "unknown delimiter");
        open.push_back(out.open_group(static_cast<Delimiter>(flag), span));
        break;
      case wire::RecordKind::GroupClose:
        if (open.empty()) return fail(error, "unbalanced group close");
        out.close_group(open.back());
        open.pop_back();
        break;
      case wire::RecordKind::Text: {
        if (!text(t)) return fail(error, "token text out of range");
        // Trees at the call site as source text, lexed as rustc parses
        // them; the text is copied into the context first, since the
        // buffer may be released before the tokens are.
        TokenStream trees;
        LexError lex_error;
        if (!lex(ctx.intern(t), trees, lex_error, false)) return fail(error, "text record does not parse");
        // The trees land at the current position, inside the innermost group still open.
        out.append(trees);
        break;
      }
      default: return fail(error, "unknown record kind");
    }
  }
  if (!open.empty()) return fail(error, "unclosed group");
  return true;
}

}  // namespace fx::host
