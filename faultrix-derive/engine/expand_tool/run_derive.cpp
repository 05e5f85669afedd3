// Wire-format client of the engine's entry (run_derive.h).
#include "expand_tool/run_derive.h"

#include <vector>

#include "base/fail.h"
#include "bridge/entry.h"
#include "bridge/wire.h"
#include "tokens/context.h"
#include "tokens/lexer.h"

namespace fx::expand_tool {

namespace run_derive_detail {

void put_word(std::vector<uint8_t>& out, uint32_t w) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

uint32_t get_word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The input buffer, and the spans its ids stand for (index 0: call site).
struct Encoded {
  std::vector<uint8_t> bytes;
  std::vector<Span> spans{Span::call_site()};
};

Encoded encode(const TokenStream& input, uint32_t flags) {
  Encoded enc;
  std::vector<uint32_t> records;
  std::string text;
  auto span_id = [&](Span s) {
    enc.spans.push_back(s);
    return static_cast<uint32_t>(enc.spans.size() - 1);
  };
  auto leaf = [&](uint32_t kind, uint32_t flag, const Token& t) {
    uint32_t id = span_id(t.span);
    records.insert(records.end(), {kind, flag, id, static_cast<uint32_t>(text.size()),
                                   static_cast<uint32_t>(t.text.size())});
    text.append(t.text.data(), t.text.size());
  };
  // Entry indices at which open groups end, innermost last.
  std::vector<size_t> ends;
  const Vec<Token>& e = input.entries();
  auto close_ended = [&](size_t i) {
    while (!ends.empty() && ends.back() == i) {
      records.insert(records.end(), {4, 0, 0, 0, 0});
      ends.pop_back();
    }
  };
  for (size_t i = 0; i < e.size(); ++i) {
    close_ended(i);
    const Token& t = e[i];
    switch (t.kind) {
      case TokenKind::Ident: leaf(0, 0, t); break;
      case TokenKind::Punct: leaf(1, t.joint() ? 1 : 0, t); break;
      case TokenKind::Literal: leaf(2, 0, t); break;
      case TokenKind::Group: {
        uint32_t whole = span_id(t.span);
        uint32_t open = span_id(t.span_open);
        uint32_t close = span_id(t.span_close);
        records.insert(records.end(), {3, t.flag, whole, open, close});
        ends.push_back(i + 1 + t.len);
        break;
      }
    }
  }
  close_ended(e.size());
  put_word(enc.bytes, wire::kMagic);
  put_word(enc.bytes, flags);
  put_word(enc.bytes, static_cast<uint32_t>(enc.spans.size() - 1));
  put_word(enc.bytes, static_cast<uint32_t>(records.size() / wire::kRecordWords));
  put_word(enc.bytes, static_cast<uint32_t>(text.size()));
  for (uint32_t w : records) put_word(enc.bytes, w);
  enc.bytes.insert(enc.bytes.end(), text.begin(), text.end());
  return enc;
}

[[noreturn]] void malformed(Str what) { internal_error("malformed output buffer: ", what); }

// Reads the entry's output buffer into tokens; `spans` grows by the
// recipes.
TokenStream decode(const uint8_t* p, size_t len, std::vector<Span>& spans) {
  constexpr size_t kHeader = wire::kOutputHeaderWords * 4;
  if (len < kHeader || get_word(p) != wire::kMagic) malformed("bad header");
  uint64_t recipes = get_word(p + 4);
  uint64_t records = get_word(p + 8);
  uint64_t text_len = get_word(p + 12);
  uint64_t records_at = kHeader + recipes * wire::kRecipeWords * 4;
  uint64_t text_at = records_at + records * wire::kRecordWords * 4;
  if (text_at + text_len != len) malformed("length does not match the header");
  Context& ctx = Context::current();
  for (uint64_t i = 0; i < recipes; ++i) {
    const uint8_t* r = p + kHeader + i * wire::kRecipeWords * 4;
    uint32_t a = get_word(r + 4), b = get_word(r + 8);
    if (a >= spans.size() || b >= spans.size()) malformed("recipe refers to an unknown span");
    // A join is answered with its first span, as the proc-macro does.
    Span s = get_word(r) == static_cast<uint32_t>(wire::RecipeKind::ResolvedAt)
                 ? ctx.resolved_at(spans[a], spans[b])
                 : spans[a];
    spans.push_back(s);
  }
  const char* text = reinterpret_cast<const char*>(p + text_at);
  TokenStream out;
  std::vector<size_t> open;
  for (uint64_t i = 0; i < records; ++i) {
    const uint8_t* r = p + records_at + i * wire::kRecordWords * 4;
    uint32_t kind = get_word(r), flag = get_word(r + 4), id = get_word(r + 8);
    uint32_t at = get_word(r + 12), n = get_word(r + 16);
    if (id >= spans.size()) malformed("record refers to an unknown span");
    Span span = spans[id];
    if ((kind <= 2 || kind == 5) && static_cast<uint64_t>(at) + n > text_len)
      malformed("token text out of range");
    Str t(text + at, n);
    switch (kind) {
      case 0: out.ident(t, span); break;
      case 1:
        if (n != 1) malformed("punctuation is not one character");
        out.punct(t[0], flag == 1 ? Spacing::Joint : Spacing::Alone, span);
        break;
      case 2: out.literal(t, span); break;
      case 3:
        if (flag > 3) malformed("unknown delimiter");
        open.push_back(out.open_group(static_cast<Delimiter>(flag), span));
        break;
      case 4:
        if (open.empty()) malformed("unbalanced group close");
        out.close_group(open.back());
        open.pop_back();
        break;
      case 5: {
        // Trees at the call site as source text, lexed as rustc parses
        // them; the text is copied first, as the buffer is freed after.
        TokenStream trees;
        LexError error;
        if (!lex(ctx.intern(t), trees, error, false)) malformed("text record does not parse");
        out.append(trees);
        break;
      }
      default: malformed("unknown record kind");
    }
  }
  if (!open.empty()) malformed("unclosed group");
  return out;
}

}  // namespace run_derive_detail

DeriveRun run_derive(const TokenStream& input, uint32_t flags) {
  using namespace run_derive_detail;
  Encoded enc = encode(input, flags);
  uint8_t* out = nullptr;
  size_t out_len = 0;
  int32_t status = faultrix_engine_expand(enc.bytes.data(), enc.bytes.size(), &out, &out_len);
  DeriveRun run;
  if (status != bridge::kOk) {
    run.failure = out != nullptr ? std::string(reinterpret_cast<const char*>(out), out_len)
                                 : std::string("faultrix engine: out of memory");
    faultrix_engine_free(out, out_len);
    return run;
  }
  // The buffer is released however decoding ends.
  struct Release {
    uint8_t* p;
    size_t n;
    ~Release() { faultrix_engine_free(p, n); }
  } release{out, out_len};
  run.output = decode(out, out_len, enc.spans);
  run.ok = true;
  return run;
}

}  // namespace fx::expand_tool
