// Token stream to output buffer.
//
// Spans the engine made during the call (resolved_at, join, mixed_site)
// exist only in its Context; the Rust side learns them as recipes. Only
// spans the output actually uses become recipes, numbered in order of
// first use, and a recipe's inputs always come before it, so the Rust side
// evaluates them in one forward pass.

#include "base/fail.h"
#include "base/str.h"
#include "base/vec.h"
#include "bridge/wire.h"
#include "tokens/context.h"

namespace fx::encode_detail {

constexpr uint32_t kUnmapped = 0xFFFFFFFFu;

class Writer {
 public:
  explicit Writer(const Context& ctx)
      : ctx_(ctx),
        host_(ctx.host_span_count()),
        remap_(ctx.span_count() > host_ + 1 ? ctx.span_count() - host_ - 1 : 0, kUnmapped) {}

  void token(const Token& t) {
    switch (t.kind) {
      case TokenKind::Ident: record(wire::RecordKind::Ident, 0, t.span, t.text); break;
      case TokenKind::Punct: record(wire::RecordKind::Punct, t.flag, t.span, t.text); break;
      case TokenKind::Literal: record(wire::RecordKind::Literal, 0, t.span, t.text); break;
      case TokenKind::Group:
        push_record(static_cast<uint32_t>(wire::RecordKind::GroupOpen), t.flag, map(t.span.id), 0, 0);
        break;
    }
  }

  // Room for `entries` tokens holding `text_bytes` of text, so that the
  // output grows in place instead of being copied as it grows: at most two
  // records an entry (a group's open and close).
  void reserve(size_t entries, size_t text_bytes) {
    records_.reserve(2 * entries * wire::kRecordWords);
    text_.reserve(text_bytes);
  }

  void close_group() { push_record(static_cast<uint32_t>(wire::RecordKind::GroupClose), 0, 0, 0, 0); }

  Vec<uint8_t> finish() const {
    if (text_.size() > 0xFFFFFFFFu) internal_error("output text too large for the wire format");
    Vec<uint8_t> out;
    size_t words = wire::kOutputHeaderWords + recipes_.size() + records_.size();
    out.reserve(words * 4 + text_.size());
    const uint32_t header[wire::kOutputHeaderWords] = {
        wire::kMagic, static_cast<uint32_t>(recipes_.size() / wire::kRecipeWords),
        static_cast<uint32_t>(records_.size() / wire::kRecordWords), static_cast<uint32_t>(text_.size())};
    put_words(out, header, wire::kOutputHeaderWords);
    put_words(out, recipes_.data(), recipes_.size());
    put_words(out, records_.data(), records_.size());
    out.append(reinterpret_cast<const uint8_t*>(text_.data()), text_.size());
    return out;
  }

 private:
  void record(wire::RecordKind kind, uint32_t flag, Span span, Str text) {
    if (text.empty()) internal_error("output token without text");
    uint32_t offset = static_cast<uint32_t>(text_.size());
    text_.append(text);
    push_record(static_cast<uint32_t>(kind), flag, map(span.id), offset, static_cast<uint32_t>(text.size()));
  }

  void push_record(uint32_t kind, uint32_t flag, uint32_t span, uint32_t a, uint32_t b) {
    uint32_t* w = records_.extend(wire::kRecordWords);
    w[0] = kind;
    w[1] = flag;
    w[2] = span;
    w[3] = a;
    w[4] = b;
  }

  bool mapped(uint32_t id) const { return id <= host_ || remap_[id - host_ - 1] != kUnmapped; }
  uint32_t lookup(uint32_t id) const { return id <= host_ ? id : remap_[id - host_ - 1]; }

  // The output id of engine span `id`, emitting the recipes it needs.
  // Recipe chains can be long (a span resolved at a span resolved at ...),
  // so they are followed with an explicit stack.
  uint32_t map(uint32_t id) {
    check(id);
    if (mapped(id)) return lookup(id);
    Vec<uint32_t> stack{id};
    while (!stack.empty()) {
      uint32_t top = stack.back();
      if (mapped(top)) {
        stack.pop_back();
        continue;
      }
      const Context::SpanEntry& e = ctx_.entry(Span{top});
      switch (e.kind) {
        case Context::SpanEntry::Kind::Resolved:
        case Context::SpanEntry::Kind::Joined: {
          // A recipe refers to spans made before it; anything else would
          // make this walk loop.
          if (e.a >= top || e.b >= top) internal_error("span recipe refers to a later span");
          bool ready = true;
          for (uint32_t input : {e.b, e.a}) {
            if (!mapped(input)) {
              stack.push_back(input);
              ready = false;
            }
          }
          if (!ready) continue;
          wire::RecipeKind kind = e.kind == Context::SpanEntry::Kind::Resolved ? wire::RecipeKind::ResolvedAt
                                                                               : wire::RecipeKind::Join;
          recipes_.append({static_cast<uint32_t>(kind), lookup(e.a), lookup(e.b)});
          remap_[top - host_ - 1] = host_ + static_cast<uint32_t>(recipes_.size() / wire::kRecipeWords);
          break;
        }
        case Context::SpanEntry::Kind::MixedSite:
          recipes_.append({static_cast<uint32_t>(wire::RecipeKind::MixedSite), 0, 0});
          remap_[top - host_ - 1] = host_ + static_cast<uint32_t>(recipes_.size() / wire::kRecipeWords);
          break;
        case Context::SpanEntry::Kind::CallSite:
        case Context::SpanEntry::Kind::Range:
          // Byte ranges of lexed text (templates, tests) mean nothing to
          // rustc; such tokens are the engine's own and sit at the call site.
          remap_[top - host_ - 1] = 0;
          break;
        case Context::SpanEntry::Kind::Host: internal_error("host span id beyond the host span count");
      }
      stack.pop_back();
    }
    return lookup(id);
  }

  // Appends words in little-endian byte order: a copy on little-endian
  // hosts, byte by byte elsewhere.
  static void put_words(Vec<uint8_t>& out, const uint32_t* words, size_t n) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (size_t i = 0; i < n; ++i) {
      const uint8_t bytes[4] = {static_cast<uint8_t>(words[i]), static_cast<uint8_t>(words[i] >> 8),
                                static_cast<uint8_t>(words[i] >> 16), static_cast<uint8_t>(words[i] >> 24)};
      out.append(bytes, 4);
    }
#else
    out.append(reinterpret_cast<const uint8_t*>(words), n * 4);
#endif
  }

  void check(uint32_t id) const {
    if (id > host_ && id >= ctx_.span_count()) internal_error("output token has an unknown span id");
  }

  const Context& ctx_;
  uint32_t host_;
  // Engine span id - host_ - 1 -> output id, or kUnmapped.
  Vec<uint32_t> remap_;
  Vec<uint32_t> recipes_;
  Vec<uint32_t> records_;
  String text_;
};

}  // namespace fx::encode_detail

namespace fx::wire {

Vec<uint8_t> encode_output(const TokenStream& stream, const Context& ctx) {
  encode_detail::Writer writer(ctx);
  const Vec<Token>& entries = stream.entries();
  size_t text_bytes = 0;
  for (const Token& t : entries) text_bytes += t.text.size();
  writer.reserve(entries.size(), text_bytes);
  // End index (one past the last content entry) of each open group.
  Vec<size_t> ends;
  for (size_t i = 0; i < entries.size(); ++i) {
    while (!ends.empty() && ends.back() == i) {
      writer.close_group();
      ends.pop_back();
    }
    const Token& t = entries[i];
    writer.token(t);
    if (t.kind == TokenKind::Group) {
      size_t end = i + 1 + t.len;
      if (end > entries.size() || (!ends.empty() && end > ends.back())) {
        internal_error("output group extends past its enclosing group");
      }
      if (end == i + 1) {
        writer.close_group();
      } else {
        ends.push_back(end);
      }
    }
  }
  while (!ends.empty()) {
    writer.close_group();
    ends.pop_back();
  }
  return writer.finish();
}

}  // namespace fx::wire
