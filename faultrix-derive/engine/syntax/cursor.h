// The one cursor type all parsing uses.
//
// A Cursor is two pointers into a flat TokenStream plus the span at which
// "unexpected end of input" is reported (a group's closing delimiter, or the
// call site at top level). It is trivially copyable: `fork` is a copy, commit
// is assignment.
//
// Invisible groups: the `peek_*`/`parse_*` helpers for identifiers,
// punctuation and literals look through undelimited groups (macro_rules!
// wraps substituted fragments in them), stepping into a group's contents as
// if its delimiters were not there. `tree()` and the group helpers do not.
#pragma once

#include <cstdint>

#include "base/str.h"
#include "base/vec.h"
#include "syntax/diagnostic.h"
#include "tokens/token.h"

namespace fx {

class Cursor {
 public:
  Cursor() = default;
  Cursor(const Token* begin, const Token* end, Span end_span) : pos_(begin), end_(end), end_span_(end_span) {}
  static Cursor over(const TokenStream& ts) { return Cursor(ts.begin(), ts.end(), Span::call_site()); }
  static Cursor over(TokenRange r, Span end_span) { return Cursor(r.begin, r.end, end_span); }
  // The contents of a delimited group; end of input is its closing delimiter.
  static Cursor inside(const Token* group) {
    return Cursor(group->inner_begin(), group->inner_end(), group->span_close);
  }

  bool eof() const;  // nothing left (empty invisible groups do not count)
  const Token* pos() const { return pos_; }
  const Token* end() const { return end_; }
  Span end_span() const { return end_span_; }
  // Span of the next token, or the end span at end of input.
  Span span() const;
  Cursor fork() const { return *this; }

  // The next token looking through invisible groups, or null at the end.
  const Token* peek_token(size_t n = 0) const;
  bool peek_ident(Str text) const;  // exact text, raw never matches plain
  bool peek_any_ident() const;      // any identifier, keywords included
  bool peek_punct(char c) const;
  // A multi-character operator: every token but the last joint.
  bool peek_puncts(Str chars) const;
  bool peek_literal() const;
  bool peek_lifetime() const;          // `'` joint + identifier
  bool peek_group(Delimiter d) const;  // delimited group (never looks through None)

  // Consumers; each returns the consumed token (first one for multi-token).
  const Token* next_token();  // looking through invisible groups
  const Token* tree();        // one whole token tree, invisible groups included
  void advance_to(const Cursor& other) { *this = other; }

  // Parse helpers that fail with "expected ..." diagnostics at span().
  Result<const Token*> expect_ident();
  Result<const Token*> expect_punct(char c);
  Result<const Token*> expect_puncts(Str chars);
  Result<const Token*> expect_group(Delimiter d);
  // "unexpected token" at the next token when any is left.
  Status expect_end() const;

  // Everything from this cursor's position to `later`'s, as a range of
  // whole trees (both cursors over the same tokens, this one not after).
  // When `later` stopped inside an invisible group that this cursor's
  // position is outside of, the range takes that whole group, so a range
  // never ends in the middle of a tree.
  TokenRange until(const Cursor& later) const;

 private:
  // Steps over invisible group headers at pos_.
  const Token* skip_invisible(const Token* p) const;

  const Token* pos_ = nullptr;
  const Token* end_ = nullptr;
  Span end_span_;
};

// A range of whole trees from `begin` to `end` (end reached from begin by
// consuming tokens, possibly stepping into invisible groups): widened at the
// end where `end` lies inside a group that the walk from `begin` would skip.
TokenRange whole_trees(const Token* begin, const Token* end);

// "expected X" at the cursor's next token, or "unexpected end of input,
// expected X" at its end span when nothing is left.
Diagnostic expected_error(const Cursor& c, Str what);

// Collects what was looked for at one position, for "expected one of: ..."
// errors. The displays are kept as views: they are literals, or live as
// long as the lookahead.
class Lookahead {
 public:
  explicit Lookahead(const Cursor& c) : cursor_(c) {}

  bool peek_ident(Str text, Str display);  // display: "`transparent`"
  bool peek_punct(char c, Str display);
  bool peek_string_literal();  // display: "string literal"
  bool peek_any_ident(Str display = "identifier");
  bool peek_lifetime(Str display = "lifetime");
  // Records an expectation without testing.
  void expect(Str display) { expected_.push_back(display); }

  // "expected X", "expected X or Y", "expected one of: X, Y, Z"; at end of
  // input prefixed with "unexpected end of input, " and reported at the end
  // span, otherwise at the next token.
  Diagnostic error() const;

 private:
  Cursor cursor_;
  Vec<Str> expected_;
};

}  // namespace fx
