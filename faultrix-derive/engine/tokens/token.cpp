// Token stream building, copying and the stable text form.
#include "tokens/token.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/arena.h"
#include "base/check.h"
#include "base/fail.h"
#include "base/str.h"
#include "base/vec.h"
#include "tokens/context.h"

namespace fx {

bool cannot_be_raw(Str word) {
  return word == "_" || word == "crate" || word == "self" || word == "Self" || word == "super";
}

}  // namespace fx

namespace fx::token_detail {

// One static byte per ASCII character, so a punct's text never needs the
// arena and never dangles.
constexpr char kAscii[128] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,
                              16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,
                              32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,
                              48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
                              64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,
                              80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,
                              96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
                              112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127};

Str punct_text(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 128) internal_error("punctuation must be an ASCII character");
  return Str(&kAscii[u], 1);
}

// Built text is copied into the installed context so that callers may pass
// temporaries; without a context the caller keeps the text alive.
Str keep(Str text) {
  if (Context* ctx = Context::current_or_null()) return ctx->intern(text);
  return text;
}

void check_tree(const Token* tree, const Token* end) {
  if (tree->is_group() && tree->inner_end() > end) {
    internal_error("token group length runs past the end of its stream");
  }
}

const char* open_text(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return "(";
    case Delimiter::Brace: return "{";
    case Delimiter::Bracket: return "[";
    case Delimiter::None: return "";
  }
  return "";
}

const char* empty_text(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return "()";
    case Delimiter::Brace: return "{}";
    case Delimiter::Bracket: return "[]";
    case Delimiter::None: return "";
  }
  return "";
}

char close_char(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return ')';
    case Delimiter::Brace: return '}';
    case Delimiter::Bracket: return ']';
    case Delimiter::None: return 0;
  }
  return 0;
}

// Writes the text form of [begin, end). Iterative, so deep nesting costs heap
// rather than stack.
class TextWriter {
 public:
  String run(const Token* begin, const Token* end) {
    struct Frame {
      const Token* end;
      char close;
      // Length of the text right after the open delimiter: when nothing
      // follows it (contents that render empty, like an empty invisible
      // group), the group still renders as "()".
      size_t opened_at;
    };
    Vec<Frame> stack;
    const Token* p = begin;
    for (;;) {
      const Token* level_end = stack.empty() ? end : stack.back().end;
      if (p >= level_end) {
        if (stack.empty()) break;
        Frame done = stack.back();
        stack.pop_back();
        if (done.close) {
          if (out_.size() == done.opened_at) glue_ = true;
          piece(Str(&done.close, 1));
        }
        continue;
      }
      check_tree(p, level_end);
      const Token* next = p->next();
      switch (p->kind) {
        case TokenKind::Ident:
        case TokenKind::Literal: piece(p->text); break;
        case TokenKind::Punct: {
          piece(p->text);
          bool next_is_sibling = next < level_end;
          // A joint punct glues to the punct after it ("::", "=>"); a quote
          // glues to the identifier of its lifetime. Only siblings count, so
          // the spacing of a group's last token never shows.
          if (next_is_sibling) {
            glue_ = (p->joint() && next->is_punct()) || (p->is_punct('\'') && next->is_ident());
          }
          break;
        }
        case TokenKind::Group: {
          Delimiter d = p->delimiter();
          if (d == Delimiter::None) {
            stack.push_back(Frame{p->inner_end(), 0, 0});
            p = p->inner_begin();
            continue;
          }
          if (p->len == 0) {
            piece(empty_text(d));
            break;
          }
          piece(open_text(d));
          stack.push_back(Frame{p->inner_end(), close_char(d), out_.size()});
          p = p->inner_begin();
          continue;
        }
      }
      p = next;
    }
    return move(out_);
  }

 private:
  void piece(Str s) {
    if (!out_.empty() && !glue_) out_ += ' ';
    glue_ = false;
    out_ += s;
  }

  String out_;
  bool glue_ = false;
};

}  // namespace fx::token_detail

namespace fx {

using namespace token_detail;

size_t TokenRange::tree_count() const {
  size_t n = 0;
  for (const Token* p = begin; p < end; p = p->next()) ++n;
  return n;
}

Span TokenRange::first_span() const { return empty() ? Span::call_site() : begin->span; }

Span TokenRange::last_span() const {
  if (empty()) return Span::call_site();
  const Token* last = begin;
  for (const Token* p = begin; p < end; p = p->next()) last = p;
  return last->span;
}

String TokenRange::text() const { return TextWriter().run(begin, end); }

void TokenStream::ident(Str text, Span span) {
  Token t;
  t.text = keep(text);
  t.span = span;
  t.kind = TokenKind::Ident;
  toks_.push_back(t);
}

void TokenStream::punct(char c, Spacing spacing, Span span) {
  Token t;
  t.text = punct_text(c);
  t.span = span;
  t.kind = TokenKind::Punct;
  t.flag = static_cast<uint8_t>(spacing);
  toks_.push_back(t);
}

void TokenStream::puncts(Str chars, Span span) {
  for (size_t i = 0; i < chars.size(); ++i) {
    punct(chars[i], i + 1 < chars.size() ? Spacing::Joint : Spacing::Alone, span);
  }
}

void TokenStream::literal(Str text, Span span) {
  Token t;
  t.text = keep(text);
  t.span = span;
  t.kind = TokenKind::Literal;
  toks_.push_back(t);
}

void TokenStream::group(Delimiter delim, const TokenStream& inner, Span span) {
  size_t handle = open_group(delim, span);
  append(inner);
  close_group(handle);
}

size_t TokenStream::open_group(Delimiter delim, Span span) {
  Token t;
  t.span = span;
  t.span_open = span;
  t.span_close = span;
  t.kind = TokenKind::Group;
  t.flag = static_cast<uint8_t>(delim);
  toks_.push_back(t);
  return toks_.size() - 1;
}

void TokenStream::close_group(size_t handle) {
  if (handle >= toks_.size() || !toks_[handle].is_group()) {
    internal_error("close_group: handle does not name an open group");
  }
  toks_[handle].len = static_cast<uint32_t>(toks_.size() - handle - 1);
}

void TokenStream::append(const TokenStream& other) {
  // Vec::append follows its own elements when growth moves them, so a
  // stream may be appended to itself, or a range of its own entries.
  toks_.append(other.toks_.data(), other.toks_.size());
}

void TokenStream::append(TokenRange range) {
  if (range.empty()) return;
  toks_.append(range.begin, static_cast<size_t>(range.end - range.begin));
}

void TokenStream::append_tree(const Token* tree) { append(TokenRange{tree, tree->next()}); }

String TokenStream::text() const { return TextWriter().run(begin(), end()); }

void append_kept(TokenStream& into, TokenStream&& made, TempScope& scope) {
  if (!into.empty() && scope.made_here(into.begin()))
    internal_error("append_kept: the target is a temporary");
  // Token texts are static, the caller's input or interned into the
  // Context, never in the scope's memory; checked builds make sure.
  if constexpr (kChecked) {
    for (const Token& t : made.entries()) {
      if (!t.text.empty() && scope.made_here(t.text.data()))
        internal_error("append_kept: a token's text is a temporary");
    }
  }
  size_t n = made.entry_count();
  // A large stream kept into an empty one stays where it is: its block
  // leaves the scope and becomes `into`'s.
  if (n != 0 && into.empty() && scope.keep_large(made.mutable_entries().data())) {
    scope.release();
    into = move(made);
    return;
  }
  // Anything else is copied out of the arena, through the stack when it
  // is small (an arm, a level of output).
  size_t bytes = n * sizeof(Token);
  alignas(Token) char local[8 * 1024];
  char* saved = local;
  if (bytes > sizeof local) {
    saved = static_cast<char*>(std::malloc(bytes));
    if (saved == nullptr) throw std::bad_alloc();
  }
  if (n != 0) std::memcpy(saved, static_cast<const void*>(made.begin()), bytes);
  scope.release();
  if (n != 0) std::memcpy(static_cast<void*>(into.mutable_entries().extend(n)), saved, bytes);
  if (saved != local) std::free(saved);
}

}  // namespace fx
