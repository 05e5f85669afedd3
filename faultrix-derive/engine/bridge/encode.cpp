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
//
// Every output tree passes through here once per derive, in a build whose
// optimiser inlines little: the passes below write through pointers into
// areas sized for the worst case up front, and keep every per-token step in
// the loop itself, so a token costs a few dozen instructions, not a chain of
// calls that each check capacity.

#include <cstring>

#include "base/fail.h"
#include "base/str.h"
#include "base/vec.h"
#include "bridge/wire.h"
#include "tokens/context.h"

namespace fx::encode_detail {

constexpr uint32_t kUnmapped = 0xFFFFFFFFu;

// The wire's record kinds for tokens are the engine's token kinds.
static_assert(static_cast<uint32_t>(TokenKind::Ident) == static_cast<uint32_t>(wire::RecordKind::Ident));
static_assert(static_cast<uint32_t>(TokenKind::Punct) == static_cast<uint32_t>(wire::RecordKind::Punct));
static_assert(static_cast<uint32_t>(TokenKind::Literal) == static_cast<uint32_t>(wire::RecordKind::Literal));
static_assert(static_cast<uint32_t>(TokenKind::Group) == static_cast<uint32_t>(wire::RecordKind::GroupOpen));

// Entries of a text run below this count go as records: parsing text costs
// the compiler a fixed amount per call, about what building five tokens
// costs, which a few tokens do not repay. Over a corpus of derived types,
// 8 measured best among 2, 4, 8 and 16 (bench/RESULTS.md).
constexpr size_t kShortestTextRun = 8;

// The output ids of the engine's spans, and the recipes that define them.
class SpanMap {
 public:
  explicit SpanMap(const Context& ctx)
      : ctx_(ctx),
        host_(ctx.host_span_count()),
        count_(ctx.span_count()),
        remap_(count_ > host_ + 1 ? count_ - host_ - 1 : 0, kUnmapped) {}

  // Whether `id` is the call site once it reaches rustc: id 0, or a span
  // the engine made that maps to it. Emits no recipe: such spans need none.
  bool at_call_site(uint32_t id) {
    if (id == 0) return true;
    if (id <= host_) return false;
    if (id >= count_) unknown_span();
    uint32_t& slot = remap_[id - host_ - 1];
    if (slot != kUnmapped) return slot == 0;
    Context::SpanEntry::Kind kind = ctx_.entry(Span{id}).kind;
    if (kind != Context::SpanEntry::Kind::CallSite && kind != Context::SpanEntry::Kind::Range) return false;
    slot = 0;
    return true;
  }

  // The output id of engine span `id`, emitting the recipes it needs.
  uint32_t map(uint32_t id) {
    if (id <= host_) return id;
    if (id >= count_) unknown_span();
    uint32_t out = remap_[id - host_ - 1];
    return out != kUnmapped ? out : map_new(id);
  }

  const Vec<uint32_t>& recipes() const { return recipes_; }

 private:
  bool mapped(uint32_t id) const { return id <= host_ || remap_[id - host_ - 1] != kUnmapped; }
  uint32_t lookup(uint32_t id) const { return id <= host_ ? id : remap_[id - host_ - 1]; }

  // Recipe chains can be long (a span resolved at a span resolved at ...),
  // so they are followed with an explicit stack.
  uint32_t map_new(uint32_t id) {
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

  [[noreturn]] static void unknown_span() { internal_error("output token has an unknown span id"); }

  const Context& ctx_;
  uint32_t host_;
  uint32_t count_;
  // Engine span id - host_ - 1 -> output id, or kUnmapped.
  Vec<uint32_t> remap_;
  Vec<uint32_t> recipes_;
};

// A group's opening and closing characters, by delimiter; an invisible
// group has none and never travels as text.
constexpr char kOpenChar[] = {'(', '{', '[', '\0'};
constexpr char kCloseChar[] = {')', '}', ']', '\0'};

// Appends words in little-endian byte order: a copy on little-endian
// hosts, byte by byte elsewhere.
uint8_t* put_words(uint8_t* out, const uint32_t* words, size_t n) {
  if (n == 0) return out;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  for (size_t i = 0; i < n; ++i) {
    *out++ = static_cast<uint8_t>(words[i]);
    *out++ = static_cast<uint8_t>(words[i] >> 8);
    *out++ = static_cast<uint8_t>(words[i] >> 16);
    *out++ = static_cast<uint8_t>(words[i] >> 24);
  }
  return out;
#else
  std::memcpy(out, words, n * 4);
  return out + n * 4;
#endif
}

}  // namespace fx::encode_detail

namespace fx::wire {

Vec<uint8_t> encode_output(const TokenStream& stream, const Context& ctx) {
  using namespace encode_detail;
  SpanMap spans(ctx);
  const Token* entries = stream.entries().data();
  size_t n = stream.entries().size();

  // Per entry: the end index (one past the last content entry) of its
  // group, and whether its tree can travel as text; and two stacks of group
  // ends, at most one per entry each. Every slot is written before it is
  // read.
  Vec<uint32_t> index_storage;
  uint32_t* parent_end = index_storage.extend(3 * n + 1);
  uint32_t* ends = parent_end + n;
  Vec<uint8_t> textual_storage;
  uint8_t* textual = textual_storage.extend(n + 1);
  size_t depth = 0;
  size_t text_bytes = 0;
  for (size_t i = 0; i < n; ++i) {
    while (depth != 0 && ends[depth - 1] == i) --depth;
    size_t end = depth == 0 ? n : ends[depth - 1];
    parent_end[i] = static_cast<uint32_t>(end);
    const Token& t = entries[i];
    text_bytes += t.text.size();
    if (t.kind == TokenKind::Group) {
      size_t inner_end = i + 1 + t.len;
      if (inner_end > end) internal_error("output group extends past its enclosing group");
      if (inner_end > i + 1) ends[depth++] = static_cast<uint32_t>(inner_end);
    }
  }

  // Whether each tree parses back from its text as the same tokens at the
  // call site. From the last entry back, so that a group's contents and a
  // token's next sibling are decided first.
  for (size_t i = n; i-- > 0;) {
    const Token& t = entries[i];
    uint8_t yes = 0;
    if (t.span.id == 0 || spans.at_call_site(t.span.id)) {
      size_t next = i + 1 + (t.kind == TokenKind::Group ? t.len : 0);
      const Token* after = next < parent_end[i] && textual[next] ? &entries[next] : nullptr;
      switch (t.kind) {
        case TokenKind::Ident: yes = 1; break;
        case TokenKind::Literal: yes = t.text.size() != 0 && t.text[0] != '-'; break;
        case TokenKind::Punct: {
          char c = t.text.size() != 0 ? t.text[0] : '\0';
          bool joint = t.flag == static_cast<uint8_t>(Spacing::Joint);
          if (c == '\'') {
            // A lifetime: the quote joint to a plain identifier.
            yes = joint && after != nullptr && after->kind == TokenKind::Ident &&
                  !(after->text.size() > 2 && after->text[0] == 'r' && after->text[1] == '#');
          } else if (!joint) {
            yes = 1;
          } else if (after != nullptr && after->kind == TokenKind::Punct) {
            // Glued in text to the punct after it; `//` and `/*` would open
            // a comment.
            char d = after->text.size() != 0 ? after->text[0] : '\0';
            yes = d != '\'' && !(c == '/' && (d == '/' || d == '*'));
          }
          break;
        }
        case TokenKind::Group:
          if (t.flag == static_cast<uint8_t>(Delimiter::None)) break;
          yes = 1;
          for (size_t j = i + 1; j < next;
               j = j + 1 + (entries[j].kind == TokenKind::Group ? entries[j].len : 0)) {
            if (!textual[j]) {
              yes = 0;
              break;
            }
          }
          break;
      }
    }
    textual[i] = yes;
  }

  // The records and the text, written through pointers into areas sized
  // for the worst case: a record per entry and one per group close (a text
  // record stands for several entries), and per entry its text, a space and
  // a group's two delimiters and space, plus a run's leading space.
  Vec<uint32_t> record_storage;
  uint32_t* records = record_storage.extend(2 * n * kRecordWords + 1);
  uint32_t* w = records;
  Vec<char> text_storage;
  char* text = text_storage.extend(text_bytes + 5 * n + 1);
  char* x = text;
  // Open groups of a text run: the end index of each and its closing
  // character.
  uint32_t* run_ends = ends + n;
  Vec<char> run_close_storage;
  char* run_close = run_close_storage.extend(n + 1);

  depth = 0;
  size_t i = 0;
  while (i < n) {
    while (depth != 0 && ends[depth - 1] == i) {
      w[0] = static_cast<uint32_t>(RecordKind::GroupClose);
      w[1] = w[2] = w[3] = w[4] = 0;
      w += kRecordWords;
      --depth;
    }
    const Token& t = entries[i];
    if (textual[i]) {
      // The longest run of textual siblings from here.
      size_t end = i;
      size_t limit = parent_end[i];
      while (end < limit && textual[end])
        end = end + 1 + (entries[end].kind == TokenKind::Group ? entries[end].len : 0);
      if (end - i >= kShortestTextRun) {
        // Every token and delimiter is followed by a space, except a joint
        // punct: the compiler's lexer then gives each the spacing the
        // records would (alone before a space, joint before a punct).
        uint32_t offset = static_cast<uint32_t>(x - text);
        // A leading `#!` would be read as a shebang line.
        if (t.kind == TokenKind::Punct && t.text.size() == 1 && t.text[0] == '#') *x++ = ' ';
        size_t open = 0;
        size_t j = i;
        while (j != end || open != 0) {
          if (open != 0 && j == run_ends[open - 1]) {
            *x++ = run_close[--open];
            *x++ = ' ';
            continue;
          }
          const Token& u = entries[j];
          if (u.kind == TokenKind::Group) {
            if (u.flag >= static_cast<uint8_t>(Delimiter::None))
              internal_error("an invisible group written as text");
            *x++ = kOpenChar[u.flag];
            run_close[open] = kCloseChar[u.flag];
            run_ends[open++] = static_cast<uint32_t>(j + 1 + u.len);
            *x++ = ' ';
          } else {
            std::memcpy(x, u.text.data(), u.text.size());
            x += u.text.size();
            if (!(u.kind == TokenKind::Punct && u.flag == static_cast<uint8_t>(Spacing::Joint))) *x++ = ' ';
          }
          ++j;
        }
        w[0] = static_cast<uint32_t>(RecordKind::Text);
        w[1] = w[2] = 0;
        w[3] = offset;
        w[4] = static_cast<uint32_t>(x - text) - offset;
        w += kRecordWords;
        i = end;
        continue;
      }
    }
    w[0] = static_cast<uint32_t>(t.kind);
    w[2] = spans.map(t.span.id);
    if (t.kind == TokenKind::Group) {
      w[1] = t.flag;
      w[3] = w[4] = 0;
      w += kRecordWords;
      if (t.len == 0) {
        w[0] = static_cast<uint32_t>(RecordKind::GroupClose);
        w[1] = w[2] = w[3] = w[4] = 0;
        w += kRecordWords;
      } else {
        ends[depth++] = static_cast<uint32_t>(i + 1 + t.len);
      }
    } else {
      if (t.text.size() == 0) internal_error("output token without text");
      w[1] = t.kind == TokenKind::Punct ? t.flag : 0;
      w[3] = static_cast<uint32_t>(x - text);
      w[4] = static_cast<uint32_t>(t.text.size());
      std::memcpy(x, t.text.data(), t.text.size());
      x += t.text.size();
      w += kRecordWords;
    }
    ++i;
  }
  while (depth != 0) {
    w[0] = static_cast<uint32_t>(RecordKind::GroupClose);
    w[1] = w[2] = w[3] = w[4] = 0;
    w += kRecordWords;
    --depth;
  }

  size_t record_words = static_cast<size_t>(w - records);
  size_t text_len = static_cast<size_t>(x - text);
  if (text_len > 0xFFFFFFFFu) internal_error("output text too large for the wire format");
  const Vec<uint32_t>& recipes = spans.recipes();
  const uint32_t header[kOutputHeaderWords] = {kMagic, static_cast<uint32_t>(recipes.size() / kRecipeWords),
                                               static_cast<uint32_t>(record_words / kRecordWords),
                                               static_cast<uint32_t>(text_len)};
  Vec<uint8_t> out;
  size_t total = (kOutputHeaderWords + recipes.size() + record_words) * 4 + text_len;
  uint8_t* o = out.extend(total);
  o = put_words(o, header, kOutputHeaderWords);
  o = put_words(o, recipes.data(), recipes.size());
  o = put_words(o, records, record_words);
  if (text_len != 0) std::memcpy(o, text, text_len);
  return out;
}

}  // namespace fx::wire
