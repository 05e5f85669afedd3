// Token stream to output buffer.
//
// Spans the engine made during the call (resolved_at, join, mixed_site)
// exist only in its Context; the Rust side learns them as recipes. Only
// spans the output actually uses become recipes, numbered in order of
// first use, and a recipe's inputs always come before it, so the Rust side
// evaluates them in one forward pass.
//
// Most generated tokens are the templates' own and sit at the call site.
// Consecutive trees of that kind travel as one text record, which the Rust
// side parses with one call instead of building each token (the compiler
// gives parsed tokens the call-site span). Only trees whose text parses back
// to the same tokens go that way: a joint punct must be followed by a punct
// it can be glued to in text, a quote by the identifier of its lifetime,
// and a literal must be one token of the lexer (no leading `-`).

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

  // Whether `span` is the call site once it reaches rustc: id 0, or a span
  // the engine made that maps to it. Unlike `map`, emits no recipe.
  bool at_call_site(Span span) const {
    check(span.id);
    if (span.id == 0) return true;
    if (span.id <= host_) return false;
    Context::SpanEntry::Kind kind = ctx_.entry(span).kind;
    return kind == Context::SpanEntry::Kind::CallSite || kind == Context::SpanEntry::Kind::Range;
  }

  // Writes the trees [first, last) of one group as one text record. Every
  // token and delimiter is followed by a space, except a joint punct: the
  // compiler's lexer then gives each the spacing the records would (alone
  // before a space, joint before a punct).
  void text_run(const Token* first, const Token* last) {
    uint32_t offset = static_cast<uint32_t>(text_.size());
    // A leading `#!` would be read as a shebang line.
    if (first->is_punct('#')) text_.push_back(' ');
    // Groups open inside the run, innermost last.
    Vec<const Token*> open;
    const Token* t = first;
    while (t != last || !open.empty()) {
      if (!open.empty() && t == open.back()->inner_end()) {
        text_.push_back(delimiter_char(open.back()->delimiter(), false));
        text_.push_back(' ');
        open.pop_back();
        continue;
      }
      if (t->is_group()) {
        text_.push_back(delimiter_char(t->delimiter(), true));
        open.push_back(t);
      } else {
        text_.append(t->text);
      }
      if (!t->joint()) text_.push_back(' ');
      ++t;
    }
    push_record(static_cast<uint32_t>(wire::RecordKind::Text), 0, 0, offset,
                static_cast<uint32_t>(text_.size() - offset));
  }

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

  // A group's opening or closing character; never asked for an invisible
  // group, which has none.
  static char delimiter_char(Delimiter d, bool opening) {
    switch (d) {
      case Delimiter::Parenthesis: return opening ? '(' : ')';
      case Delimiter::Brace: return opening ? '{' : '}';
      case Delimiter::Bracket: return opening ? '[' : ']';
      case Delimiter::None: break;
    }
    internal_error("an invisible group written as text");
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

// Entries of a text run below this count go as records: parsing text costs
// the compiler a fixed amount per call, about what building five tokens
// costs, which a few tokens do not repay. Over a corpus of derived types,
// 8 measured best among 2, 4, 8 and 16 (bench/RESULTS.md).
constexpr size_t kShortestTextRun = 8;

// Whether the tree at `i` parses back from its text as the same tokens at
// the call site. `textual` already holds the answer for every later entry,
// `next` is the index after the tree and `sibling_end` the end of its group.
bool is_textual(const Writer& writer, const Token* entries, const uint8_t* textual, size_t i, size_t next,
                size_t sibling_end) {
  const Token& t = entries[i];
  if (!writer.at_call_site(t.span)) return false;
  const Token* after = next < sibling_end && textual[next] ? &entries[next] : nullptr;
  switch (t.kind) {
    case TokenKind::Ident: return true;
    case TokenKind::Literal: return !t.text.empty() && t.text[0] != '-';
    case TokenKind::Punct:
      // A lifetime: the quote joint to a plain identifier.
      if (t.punct_char() == '\'')
        return t.joint() && after != nullptr && after->is_ident() && !after->is_raw_ident();
      if (!t.joint()) return true;
      // Glued in text to the punct after it; `//` and `/*` would open a
      // comment.
      return after != nullptr && after->is_punct() && after->punct_char() != '\'' &&
             !(t.punct_char() == '/' && (after->punct_char() == '/' || after->punct_char() == '*'));
    case TokenKind::Group:
      if (t.delimiter() == Delimiter::None) return false;
      for (size_t j = i + 1; j < next; j = j + 1 + (entries[j].is_group() ? entries[j].len : 0)) {
        if (!textual[j]) return false;
      }
      return true;
  }
  return false;
}

}  // namespace fx::encode_detail

namespace fx::wire {

Vec<uint8_t> encode_output(const TokenStream& stream, const Context& ctx) {
  encode_detail::Writer writer(ctx);
  const Token* entries = stream.entries().data();
  size_t n = stream.entries().size();
  size_t text_bytes = 0;
  for (size_t i = 0; i < n; ++i) text_bytes += entries[i].text.size();
  // Text runs add at most two delimiters and two spaces per entry.
  writer.reserve(n, text_bytes + 4 * n);
  // End index (one past the last content entry) of each entry's group, and
  // whether each tree can travel as text; both are written for every entry
  // before they are read.
  Vec<uint32_t> parent_end_storage;
  Vec<uint8_t> textual_storage;
  uint32_t* parent_end = parent_end_storage.extend(n);
  uint8_t* textual = textual_storage.extend(n);
  Vec<size_t> ends;
  for (size_t i = 0; i < n; ++i) {
    while (!ends.empty() && ends.back() == i) ends.pop_back();
    size_t end = ends.empty() ? n : ends.back();
    parent_end[i] = static_cast<uint32_t>(end);
    if (entries[i].is_group()) {
      size_t inner_end = i + 1 + entries[i].len;
      if (inner_end > end) internal_error("output group extends past its enclosing group");
      if (inner_end > i + 1) ends.push_back(inner_end);
    }
  }
  // From the last entry back, so that a group's contents and a token's next
  // sibling are decided first.
  for (size_t i = n; i-- > 0;) {
    size_t next = i + 1 + (entries[i].is_group() ? entries[i].len : 0);
    textual[i] = encode_detail::is_textual(writer, entries, textual, i, next, parent_end[i]);
  }
  ends.clear();
  size_t i = 0;
  while (i < n) {
    while (!ends.empty() && ends.back() == i) {
      writer.close_group();
      ends.pop_back();
    }
    const Token& t = entries[i];
    if (textual[i]) {
      // The longest run of textual siblings from here.
      size_t end = i;
      while (end < parent_end[i] && textual[end])
        end = end + 1 + (entries[end].is_group() ? entries[end].len : 0);
      if (end - i >= encode_detail::kShortestTextRun) {
        writer.text_run(entries + i, entries + end);
        i = end;
        continue;
      }
    }
    writer.token(t);
    if (t.is_group()) {
      if (t.len == 0) {
        writer.close_group();
      } else {
        ends.push_back(i + 1 + t.len);
      }
    }
    ++i;
  }
  while (!ends.empty()) {
    writer.close_group();
    ends.pop_back();
  }
  return writer.finish();
}

}  // namespace fx::wire
