// Rust source text to flat token trees, in the shapes rustc hands a derive.
//
// The lexer works in one forward pass over the bytes with an explicit stack
// of open groups, so nesting depth costs heap, not stack. Every loop advances
// the position, so no input can make it hang. The source is checked to be
// UTF-8 before lexing starts, which lets the rest decode without checks.
#include "host/lexer.h"

#include <cstdio>

#include "base/fail.h"
#include "base/str.h"
#include "base/vec.h"
#include "tokens/chars.h"
#include "tokens/context.h"
#include "tokens/escape.h"
#include "tokens/literal.h"

namespace fx::lexer_detail {

// Whitespace between tokens: Rust's Pattern_White_Space, which adds NEL,
// the direction marks and the line and paragraph separators to ASCII's.
bool is_whitespace(uint32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 ||
         c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029;
}

// Outside literals and comments the markers act as delimiters: they turn into `Delimiter::None`
// groups and leave no token of their own. Inside a string they stay part of the literal's text.
constexpr uint32_t kOpenInvisible = 0xAB;   // «
constexpr uint32_t kCloseInvisible = 0xBB;  // »

// Holds the state of one lexing pass. `run` looks at the byte at `pos_` and picks a handler; the
// handler appends to `toks_` and moves `pos_` past what it took. Handlers report trouble only
// through `fail`, because `run` ignores their return values and tests `failed_` instead. An object
// serves for one run, as `toks_` is moved out at the end.
class Lexer {
 public:
  Lexer(Str src, bool record, Span span, Context* ctx) : src_(src), record_(record), span_(span), ctx_(ctx) {}

  bool run(TokenStream& out, LexError& error);

 private:
  struct Open {
    // Position of the group's header in `toks_`. An index stays valid when the vector grows, where
    // a pointer would not.
    size_t index;
    Delimiter delim;
    // Byte offset of the opening delimiter, used for the span of the whole group and for the
    // unclosed delimiter error.
    uint32_t begin;
  };

  bool fail(size_t offset, String message) {
    // The first error wins, so a later call cannot replace the offset and message closest to the
    // cause. The false result lets handlers write `return fail(...)`.
    if (!failed_) {
      failed_ = true;
      error_.message = move(message);
      error_.offset = static_cast<uint32_t>(offset);
    }
    return false;
  }

  // Reading past the end gives NUL, which lets handlers look a few bytes ahead without bounds
  // checks. A real NUL byte in the source looks the same, so loops that must detect the end
  // compare the index with `src_.size()`.
  char at(size_t i) const { return i < src_.size() ? src_[i] : '\0'; }
  uint32_t cp_at(size_t i, size_t& len) const { return utf8_decode(src_, i, len); }
  uint32_t cp_at(size_t i) const {
    size_t len;
    return utf8_decode(src_, i, len);
  }

  Span make_span(size_t begin, size_t end) {
    // Without recording, every token shares `span_` and the context is not touched here, so `ctx_`
    // may be null. With recording it must be set, which `lex` checks before it builds the lexer.
    if (!record_) return span_;
    return ctx_->range_span(static_cast<uint32_t>(begin), static_cast<uint32_t>(end));
  }

  void push(TokenKind kind, Str text, Span span, uint8_t flag = 0) {
    Token t;
    t.text = text;
    t.span = span;
    t.kind = kind;
    t.flag = flag;
    toks_.push_back(t);
  }

  void push_source(TokenKind kind, size_t begin, size_t end, uint8_t flag = 0) {
    // The text is a view into the source, not a copy, so the source has to outlive the tokens.
    push(kind, src_.substr(begin, end - begin), make_span(begin, end), flag);
  }

  bool starts_comment(size_t i) const { return at(i) == '/' && (at(i + 1) == '/' || at(i + 1) == '*'); }

  bool lex_punct();
  bool open_group(Delimiter d, size_t width);
  bool close_group(Delimiter d, size_t width);
  bool lex_line_comment();
  bool lex_block_comment();
  bool emit_doc(bool inner, Str content, size_t begin, size_t end);
  bool lex_ident_or_prefixed();
  bool lex_ident(size_t begin, size_t start);
  bool lex_number();
  bool lex_quote();
  bool lex_quoted(size_t begin, size_t body, QuoteKind kind);
  bool lex_raw(size_t begin, size_t hashes_at, QuoteKind kind);
  bool lex_escape(size_t& i, QuoteKind kind);
  size_t eat_suffix(size_t i) const;

  Str src_;
  // Byte offset of the next unread byte. A handler that succeeds leaves it just after its token,
  // and helpers take explicit offsets so that they can look ahead without moving it.
  size_t pos_ = 0;
  bool record_;
  Span span_;
  Context* ctx_;
  // The output in flat order: a group's header, then its contents. Headers of groups that are
  // still open have no length or full span yet.
  Vec<Token> toks_;
  // The groups not closed yet, innermost last.
  Vec<Open> open_;
  bool failed_ = false;
  LexError error_;
};

bool Lexer::run(TokenStream& out, LexError& error) {
  // Offsets and lengths are stored in 32 bits, so larger input is refused before any cast could
  // cut them short. Either failure here also keeps the loop below from starting.
  if (src_.size() >= UINT32_MAX) {
    fail(0, "source text too large to lex");
  } else {
    size_t valid = utf8_valid_prefix(src_);
    if (valid != src_.size()) fail(valid, "source text is not valid UTF-8");
  }
  while (!failed_ && pos_ < src_.size()) {
    // Where `char` is signed, bytes from 0x80 up would be negative and the range tests below would
    // go wrong, hence the cast.
    unsigned char c = static_cast<unsigned char>(src_[pos_]);
    if (c < 0x80 && is_whitespace(c)) {
      ++pos_;
      continue;
    }
    if (c >= 0x80) {
      size_t len;
      uint32_t cp = cp_at(pos_, len);
      if (is_whitespace(cp)) {
        pos_ += len;
      } else if (cp == kOpenInvisible) {
        // `len` is the marker's encoded width, 2 bytes for U+00AB, so the group's delimiter spans
        // cover the whole character.
        open_group(Delimiter::None, len);
      } else if (cp == kCloseInvisible) {
        close_group(Delimiter::None, len);
      } else if (is_id_start(cp)) {
        lex_ident(pos_, pos_);
      } else {
        // "U+" plus at most six hex digits and the terminator need 9 bytes, so 16 are enough for
        // any code point.
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
        fail(pos_, String("unknown start of token: ") + buf);
      }
      continue;
    }
    switch (c) {
      case '(': open_group(Delimiter::Parenthesis, 1); continue;
      case '[': open_group(Delimiter::Bracket, 1); continue;
      case '{': open_group(Delimiter::Brace, 1); continue;
      case ')': close_group(Delimiter::Parenthesis, 1); continue;
      case ']': close_group(Delimiter::Bracket, 1); continue;
      case '}': close_group(Delimiter::Brace, 1); continue;
      case '"': lex_quoted(pos_, pos_ + 1, QuoteKind::Str); continue;
      case '\'': lex_quote(); continue;
      default: break;
    }
    // Comments are tested before punctuation, since otherwise the `/` that opens one could be
    // taken as an operator.
    if (c == '/' && at(pos_ + 1) == '/') {
      lex_line_comment();
    } else if (c == '/' && at(pos_ + 1) == '*') {
      lex_block_comment();
    } else if (is_ascii_digit(c)) {
      lex_number();
    } else if (is_id_start(c)) {
      lex_ident_or_prefixed();
    } else if (is_punct_char(static_cast<char>(c))) {
      lex_punct();
    } else {
      String message = "unknown start of token: ";
      if (c >= 0x20 && c < 0x7F) {
        message += static_cast<char>(c);
      } else {
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
        message += buf;
      }
      fail(pos_, move(message));
    }
  }
  // Reports the innermost open group: for `(a [b` the error is at offset 3, the `[`, not at the
  // `(`.
  if (!failed_ && !open_.empty()) fail(open_.back().begin, "this file contains an unclosed delimiter");
  if (failed_) {
    error = error_;
    // Tokens gathered before the failure are dropped, so a caller never sees half a tree or a
    // group header without its length.
    out = TokenStream();
    return false;
  }
  TokenStream result;
  result.mutable_entries() = move(toks_);
  out = move(result);
  return true;
}

bool Lexer::lex_punct() {
  size_t next = pos_ + 1;
  // Joint when another punct follows at once. A quote always starts a
  // lifetime or a character literal, and a comment counts as whitespace, so
  // neither makes the punct joint.
  bool joint = next < src_.size() && is_punct_char(src_[next]) && src_[next] != '\'' && !starts_comment(next);
  // For `<=` followed by a space, `<` is pushed as Joint and `=` as Alone. Each character is its
  // own token; the flag alone tells a parser that they were written together.
  push_source(TokenKind::Punct, pos_, next, static_cast<uint8_t>(joint ? Spacing::Joint : Spacing::Alone));
  pos_ = next;
  return true;
}

// Pushes an unfinished header and remembers where it is. The length and the closing and full spans
// are not known until `close_group` fills them in.
bool Lexer::open_group(Delimiter d, size_t width) {
  Token t;
  t.kind = TokenKind::Group;
  t.flag = static_cast<uint8_t>(d);
  t.span_open = make_span(pos_, pos_ + width);
  toks_.push_back(t);
  open_.push_back(Open{toks_.size() - 1, d, static_cast<uint32_t>(pos_)});
  pos_ += width;
  return true;
}

bool Lexer::close_group(Delimiter d, size_t width) {
  String shown = d == Delimiter::None ? "»" : String(1, src_[pos_]);
  if (open_.empty()) return fail(pos_, "unexpected closing delimiter: `" + shown + "`");
  Open o = open_.back();
  // Only the innermost group may close, so `(]` and `([)]` both fail at the first delimiter that
  // does not match.
  if (o.delim != d) return fail(pos_, "mismatched closing delimiter: `" + shown + "`");
  open_.pop_back();
  Token& g = toks_[o.index];
  // Counts every entry after the header, nested ones included. In `([x])` the headers sit at 0 and
  // 1 and `x` at 2, so the inner length is 1 and the outer one 2. The closing delimiter has no
  // entry, so an empty group has length 0.
  g.len = static_cast<uint32_t>(toks_.size() - o.index - 1);
  g.span_close = make_span(pos_, pos_ + width);
  g.span = make_span(o.begin, pos_ + width);
  pos_ += width;
  return true;
}

bool Lexer::lex_line_comment() {
  size_t begin = pos_;
  size_t eol = src_.find('\n', begin);
  if (eol == Str::npos) eol = src_.size();
  size_t end = eol;
  // Drops the CR of a CRLF line end, so that it neither enters the doc text nor trips the bare CR
  // check below.
  if (end > begin && src_[end - 1] == '\r') --end;
  // Stops at the newline rather than after it; `run` then skips it as whitespace.
  pos_ = eol;
  bool inner = at(begin + 2) == '!';
  // Exactly three slashes make an outer doc comment; `////` and longer rows are plain comments and
  // produce no token.
  bool outer = at(begin + 2) == '/' && at(begin + 3) != '/';
  if (!inner && !outer) return true;
  Str content = src_.substr(begin + 3, end - (begin + 3));
  if (content.find('\r') != Str::npos) {
    return fail(begin + 3 + content.find('\r'), "bare CR not allowed in doc-comment");
  }
  return emit_doc(inner, content, begin, end);
}

bool Lexer::lex_block_comment() {
  size_t begin = pos_;
  // `/**/` and `/***...` are plain comments.
  bool inner = at(begin + 2) == '!';
  bool outer = at(begin + 2) == '*' && at(begin + 3) != '*' && at(begin + 3) != '/';
  size_t i = begin + 2;
  size_t depth = 1;
  while (depth > 0) {
    if (i >= src_.size()) {
      return fail(begin, inner || outer ? "unterminated block doc-comment" : "unterminated block comment");
    }
    if (src_[i] == '/' && at(i + 1) == '*') {
      ++depth;
      i += 2;
    } else if (src_[i] == '*' && at(i + 1) == '/') {
      --depth;
      i += 2;
    } else {
      ++i;
    }
  }
  pos_ = i;
  if (!inner && !outer) return true;
  Str content = src_.substr(begin + 3, i - 2 - (begin + 3));
  if (content.find('\r') != Str::npos) {
    return fail(begin + 3 + content.find('\r'), "bare CR not allowed in block doc-comment");
  }
  return emit_doc(inner, content, begin, i);
}

// A doc comment becomes `#` (`!`) `[doc = "..."]`, every token spanned over
// the whole comment, as rustc delivers it.
bool Lexer::emit_doc(bool inner, Str content, size_t begin, size_t end) {
  // The doc literal does not occur in the source as written, so its text needs the context's
  // arena. This holds even when no spans are recorded; other tokens can be lexed without a context
  // in that mode.
  if (!ctx_) return fail(begin, "doc comments can only be lexed with a Context installed");
  Span sp = make_span(begin, end);
  Str literal = ctx_->intern(string_literal_text(content));
  push(TokenKind::Punct, "#", sp, static_cast<uint8_t>(Spacing::Alone));
  if (inner) push(TokenKind::Punct, "!", sp, static_cast<uint8_t>(Spacing::Alone));
  Token g;
  g.kind = TokenKind::Group;
  g.flag = static_cast<uint8_t>(Delimiter::Bracket);
  g.span = g.span_open = g.span_close = sp;
  // Must equal the number of entries pushed after the header: `doc`, `=` and the literal. The
  // group is written complete and never enters `open_`, so no `close_group` call would correct a
  // wrong count.
  g.len = 3;
  toks_.push_back(g);
  push(TokenKind::Ident, "doc", sp);
  push(TokenKind::Punct, "=", sp, static_cast<uint8_t>(Spacing::Alone));
  push(TokenKind::Literal, literal, sp);
  return true;
}

// Tells apart the literals and raw identifiers that begin with `r`, `b` or `c` from ordinary
// names. This has to happen before `lex_ident`, which would reject the quote or `#` after the
// letter as an unknown prefix.
bool Lexer::lex_ident_or_prefixed() {
  size_t begin = pos_;
  char c = src_[begin];
  char c1 = at(begin + 1);
  char c2 = at(begin + 2);
  if (c == 'r') {
    if (c1 == '"' || (c1 == '#' && (c2 == '"' || c2 == '#')))
      return lex_raw(begin, begin + 1, QuoteKind::Str);
    // A second `#` or a quote has been handled above, so this can only be a raw identifier such as
    // `r#type`. Anything that cannot start a name is reported at the byte after the `#`.
    if (c1 == '#') {
      if (!is_id_start(cp_at(begin + 2))) {
        return fail(begin + 2, "found invalid character; only `#` is allowed in raw string delimitation");
      }
      return lex_ident(begin, begin + 2);
    }
  } else if (c == 'b') {
    if (c1 == '\'') return lex_quoted(begin, begin + 2, QuoteKind::Byte);
    if (c1 == '"') return lex_quoted(begin, begin + 2, QuoteKind::ByteStr);
    // One `#` is enough to commit to a raw literal here, as there are no raw identifiers with a
    // two-letter prefix. `br#x` therefore fails in `lex_raw` instead of becoming a name.
    if (c1 == 'r' && (c2 == '"' || c2 == '#')) return lex_raw(begin, begin + 2, QuoteKind::ByteStr);
  } else if (c == 'c') {
    if (c1 == '"') return lex_quoted(begin, begin + 2, QuoteKind::CStr);
    if (c1 == 'r' && (c2 == '"' || c2 == '#')) return lex_raw(begin, begin + 2, QuoteKind::CStr);
  }
  return lex_ident(begin, begin);
}

// An identifier whose characters start at `start`; `begin` is before its
// `r#` prefix when it is raw.
bool Lexer::lex_ident(size_t begin, size_t start) {
  size_t i = start;
  size_t len;
  while (i < src_.size() && is_id_continue(cp_at(i, len))) i += len;
  Str name = src_.substr(start, i - start);
  // Differing offsets mean there is an `r#` prefix. The name is checked without it, while the
  // token text pushed below includes it.
  if (begin != start && cannot_be_raw(name)) {
    return fail(begin, "`" + String(name) + "` cannot be a raw identifier");
  }
  // Since the 2021 edition an identifier directly followed by a quote or a
  // `#` is a reserved prefix, not two tokens.
  char after = at(i);
  if (begin == start && (after == '"' || after == '#' || after == '\'')) {
    return fail(begin, "prefix `" + String(name) + "` is unknown");
  }
  push_source(TokenKind::Ident, begin, i);
  pos_ = i;
  return true;
}

// Returns the offset after an identifier that directly follows a literal, or `i` unchanged when
// there is none. The suffix is not checked against known types, so `1u8` and `1abc` both lex as
// one literal.
size_t Lexer::eat_suffix(size_t i) const {
  size_t len;
  if (i < src_.size() && is_id_start(cp_at(i, len))) {
    i += len;
    while (i < src_.size() && is_id_continue(cp_at(i, len))) i += len;
  }
  return i;
}

bool Lexer::lex_number() {
  size_t begin = pos_;
  size_t i = begin;
  unsigned base = number_radix(src_.substr(i, 2));
  if (base != 10) {
    // Radix literals have no fraction or exponent; everything after the
    // digits is a suffix.
    i += 2;
    bool any = false;
    for (; i < src_.size(); ++i) {
      char d = src_[i];
      if (d == '_') continue;
      // Hex digits end at the first non-hex byte, so all of `0x1f32` is digits. In the other bases
      // only decimal digits go on: `0b1u8` stops at `u`, while `0b12` is an error at the `2` and
      // not two tokens.
      if (base == 16 ? !is_hex_digit(d) : !is_ascii_digit(d)) break;
      if (base != 16 && static_cast<unsigned>(d - '0') >= base) {
        return fail(i, "invalid digit for a base " + to_string(base) + " literal");
      }
      any = true;
    }
    // Underscores do not count as digits, so `0x` and `0x_` both fail.
    if (!any) return fail(begin, "no valid digits found for number");
  } else {
    while (i < src_.size() && (is_ascii_digit(src_[i]) || src_[i] == '_')) ++i;
    bool exponent = false;
    // `1.` is a float, but `1..2` is a range and `1.max(2)` a method call.
    if (at(i) == '.' && at(i + 1) != '.' && !is_id_start(cp_at(i + 1))) {
      ++i;
      // With no digit after the dot, as in `1.`, the literal ends at the dot. The fraction is
      // scanned only when a digit is there, and an exponent may follow it, as in `1.5e3`.
      if (is_ascii_digit(at(i))) {
        while (i < src_.size() && (is_ascii_digit(src_[i]) || src_[i] == '_')) ++i;
        exponent = at(i) == 'e' || at(i) == 'E';
      }
    } else {
      exponent = at(i) == 'e' || at(i) == 'E';
    }
    if (exponent) {
      // Keeps the position of the `e`, since `i` moves on over the sign and underscores before the
      // error can be raised.
      size_t e = i;
      ++i;
      if (at(i) == '+' || at(i) == '-') ++i;
      bool any = false;
      while (i < src_.size() && (is_ascii_digit(src_[i]) || src_[i] == '_')) {
        // Underscores are accepted among the digits but do not satisfy the need for one: `1e_5`
        // passes and `1e_` fails.
        any = any || src_[i] != '_';
        ++i;
      }
      if (!any) return fail(e, "expected at least one digit in exponent");
    }
  }
  i = eat_suffix(i);
  push_source(TokenKind::Literal, begin, i);
  pos_ = i;
  return true;
}

// After a quote: a lifetime (`'a`, `'r#a`, `'_`) or a character literal.
bool Lexer::lex_quote() {
  size_t begin = pos_;
  size_t len1;
  uint32_t c1 = cp_at(begin + 1, len1);
  // Raw lifetimes go first. The general path below would stop `'r#a` at the `#` and leave it as a
  // separate token. `'r'` does not match here, as its third byte is a quote.
  if (at(begin + 1) == 'r' && at(begin + 2) == '#' && is_id_start(cp_at(begin + 3))) {
    size_t i = begin + 3;
    size_t len;
    while (i < src_.size() && is_id_continue(cp_at(i, len))) i += len;
    push_source(TokenKind::Punct, begin, begin + 1, static_cast<uint8_t>(Spacing::Joint));
    push_source(TokenKind::Ident, begin + 1, i);
    pos_ = i;
    return true;
  }
  // A quote right after one character means a character literal, so `'a'` is a literal and `'a` a
  // lifetime. `len1` makes this work for wider characters: in `'é'` the closing quote is looked
  // for two bytes further on, not one. Digits are let through only to get a clearer error below.
  bool can_be_lifetime = at(begin + 1 + len1) != '\'' && (is_id_start(c1) || is_ascii_digit(c1));
  if (!can_be_lifetime) return lex_quoted(begin, begin + 1, QuoteKind::Char);
  size_t i = begin + 1;
  size_t len;
  while (i < src_.size() && is_id_continue(cp_at(i, len))) i += len;
  // Reached for input like `'ab'`, where the name runs straight into a closing quote.
  if (at(i) == '\'') return fail(begin, "character literal may only contain one codepoint");
  if (is_ascii_digit(c1)) return fail(begin, "lifetimes cannot start with a number");
  // rustc hands a lifetime over as a joint quote and an identifier.
  push_source(TokenKind::Punct, begin, begin + 1, static_cast<uint8_t>(Spacing::Joint));
  push_source(TokenKind::Ident, begin + 1, i);
  pos_ = i;
  return true;
}

// Checks one escape; `i` is at the backslash and moves past the escape.
bool Lexer::lex_escape(size_t& i, QuoteKind kind) {
  String message;
  Escape escape = scan_escape(src_, i, kind, &message);
  if (escape.kind == EscapeKind::Invalid) return fail(i, move(message));
  i = escape.end;
  return true;
}

// A quoted literal: character, byte, string, byte string or C string.
// `begin` is the literal's first byte (its prefix), `body` the byte after
// the opening quote.
bool Lexer::lex_quoted(size_t begin, size_t body, QuoteKind kind) {
  bool single = kind == QuoteKind::Char || kind == QuoteKind::Byte;
  char quote = single ? '\'' : '"';
  size_t i = body;
  if (single) {
    // This test has to come first, or the closing quote of `''` would be taken as the character
    // itself.
    if (at(i) == '\'') return fail(begin, "empty character literal");
    if (at(i) == '\\') {
      if (!lex_escape(i, kind)) return false;
    } else {
      size_t len;
      uint32_t c = cp_at(i, len);
      if (i >= src_.size()) return fail(begin, "unterminated character literal");
      if (c == '\n' || c == '\r' || c == '\t') {
        return fail(i, "character constant must be escaped");
      }
      if (kind == QuoteKind::Byte && c >= 0x80) return fail(i, "non-ASCII character in byte literal");
      i += len;
    }
    // One character or escape has been read, so a quote must follow. If one turns up later on the
    // same line, as in `b'ab'`, the literal is too long; otherwise it counts as unterminated.
    // Stopping at the newline keeps a quote on a later line from being mistaken for the end.
    if (at(i) != '\'') {
      size_t eol = src_.find('\n', i);
      size_t close = src_.find('\'', i);
      if (close != Str::npos && close < eol) {
        return fail(begin, "character literal may only contain one codepoint");
      }
      return fail(begin,
                  kind == QuoteKind::Byte ? "unterminated byte constant" : "unterminated character literal");
    }
    ++i;
  } else {
    for (;;) {
      if (i >= src_.size()) {
        return fail(begin, kind == QuoteKind::ByteStr ? "unterminated double quote byte string"
                           : kind == QuoteKind::CStr  ? "unterminated C string"
                                                      : "unterminated double quote string");
      }
      char c = src_[i];
      if (c == quote) {
        ++i;
        break;
      }
      // The escape is skipped whole, so the quote in `\"` does not end the string.
      if (c == '\\') {
        if (!lex_escape(i, kind)) return false;
        continue;
      }
      // CR is accepted only as part of a CRLF line break inside the string.
      if (c == '\r' && at(i + 1) != '\n') return fail(i, "bare CR not allowed in string, use \\r instead");
      if (static_cast<unsigned char>(c) >= 0x80 && kind == QuoteKind::ByteStr) {
        return fail(i, "non-ASCII character in byte string literal");
      }
      // Stepping by single bytes is enough: every byte of a multi-byte UTF-8 character is 0x80 or
      // above, so none can look like a quote or a backslash.
      ++i;
    }
  }
  i = eat_suffix(i);
  push_source(TokenKind::Literal, begin, i);
  pos_ = i;
  return true;
}

// A raw string; `hashes_at` is the byte after the prefix (`r`, `br`, `cr`).
bool Lexer::lex_raw(size_t begin, size_t hashes_at, QuoteKind kind) {
  size_t i = hashes_at;
  size_t hashes = 0;
  // Ends at the end of input too, because `at` returns NUL there; the quote check below then
  // reports it.
  while (at(i) == '#') {
    ++hashes;
    ++i;
  }
  if (hashes > 255)
    return fail(begin, "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols");
  if (at(i) != '"') return fail(i, "found invalid character; only `#` is allowed in raw string delimitation");
  ++i;
  for (;;) {
    if (i >= src_.size()) return fail(begin, "unterminated raw string");
    char c = src_[i];
    if (c == '"') {
      size_t n = 0;
      while (n < hashes && at(i + 1 + n) == '#') ++n;
      // Only a quote followed by as many `#` as the opener ends the string. In `r#"a"b"#` the
      // quote after `a` has none after it and is content; the one after `b` has one and closes.
      // Further `#` are left for the next token. Backslashes get no special treatment.
      if (n == hashes) {
        i += 1 + hashes;
        break;
      }
    } else if (c == '\r' && at(i + 1) != '\n') {
      return fail(i, "bare CR not allowed in raw string");
    } else if (static_cast<unsigned char>(c) >= 0x80 && kind == QuoteKind::ByteStr) {
      return fail(i, "non-ASCII character in raw byte string literal");
    } else if (c == '\0' && kind == QuoteKind::CStr) {
      return fail(i, "null characters in C string literals are not supported");
    }
    ++i;
  }
  i = eat_suffix(i);
  push_source(TokenKind::Literal, begin, i);
  pos_ = i;
  return true;
}

}  // namespace fx::lexer_detail

namespace fx {

bool lex(Str source, TokenStream& out, LexError& error, bool record_spans, Span span) {
  Context* ctx = Context::current_or_null();
  if (record_spans) {
    // The lexer would use the context for every span, so a missing one is reported here as an
    // error of the caller and not as bad input through `error`.
    if (!ctx) internal_error("lex: recording spans needs an installed Context");
    // Set before lexing, so that the byte ranges recorded in this context refer to this text. It
    // stays set when lexing fails.
    ctx->set_source(source);
  }
  return lexer_detail::Lexer(source, record_spans, span, ctx).run(out, error);
}

TokenStream lex_or_throw(Str source, bool record_spans) {
  TokenStream out;
  LexError error;
  // Without recording, the tokens carry the default call-site span of `lex`.
  if (!lex(source, out, error, record_spans)) {
    internal_error("lex error at byte " + to_string(error.offset) + ": " + error.message);
  }
  return out;
}

}  // namespace fx
