// The cursor over flat token trees, and the lookahead that turns what was
// looked for into "expected ..." errors.
//
// Looking through an invisible group is cheap in the flat layout: its
// contents follow its header directly, and the entry after its last content
// entry is the entry after the group. So stepping "into" a group is moving
// one entry forward, and leaving it happens by itself.
#include "syntax/cursor.h"

#include "base/str.h"
#include "tokens/literal.h"

namespace fx {

const Token* Cursor::skip_invisible(const Token* p) const {
  while (p != end_ && p->is_group(Delimiter::None)) ++p;
  return p;
}

bool Cursor::eof() const { return skip_invisible(pos_) == end_; }

Span Cursor::span() const {
  const Token* p = skip_invisible(pos_);
  return p == end_ ? end_span_ : p->span;
}

const Token* Cursor::peek_token(size_t n) const {
  const Token* p = skip_invisible(pos_);
  for (size_t i = 0; i < n && p != end_; ++i) p = skip_invisible(p->next());
  return p == end_ ? nullptr : p;
}

bool Cursor::peek_ident(Str text) const {
  const Token* t = peek_token();
  return t != nullptr && t->is_ident(text);
}

bool Cursor::peek_any_ident() const {
  const Token* t = peek_token();
  return t != nullptr && t->is_ident();
}

bool Cursor::peek_punct(char c) const {
  const Token* t = peek_token();
  return t != nullptr && t->is_punct(c);
}

bool Cursor::peek_puncts(Str chars) const {
  for (size_t i = 0; i < chars.size(); ++i) {
    const Token* t = peek_token(i);
    if (t == nullptr || !t->is_punct(chars[i])) return false;
    // Every character but the last must be glued to the next one: `: :` is
    // two colons, not a path separator.
    if (i + 1 < chars.size() && !t->joint()) return false;
  }
  return !chars.empty();
}

bool Cursor::peek_literal() const {
  const Token* t = peek_token();
  return t != nullptr && t->is_literal();
}

bool Cursor::peek_lifetime() const {
  const Token* apostrophe = peek_token(0);
  if (apostrophe == nullptr || !apostrophe->is_punct('\'') || !apostrophe->joint()) return false;
  const Token* name = peek_token(1);
  return name != nullptr && name->is_ident();
}

bool Cursor::peek_group(Delimiter d) const { return pos_ != end_ && pos_->is_group(d); }

const Token* Cursor::next_token() {
  const Token* p = skip_invisible(pos_);
  if (p == end_) {
    pos_ = p;
    return nullptr;
  }
  pos_ = p->next();
  return p;
}

const Token* Cursor::tree() {
  if (pos_ == end_) return nullptr;
  const Token* t = pos_;
  pos_ = pos_->next();
  return t;
}

Result<const Token*> Cursor::expect_ident() {
  if (!peek_any_ident()) return expected_error(*this, "identifier");
  return next_token();
}

Result<const Token*> Cursor::expect_punct(char c) {
  if (!peek_punct(c)) {
    char display[] = {'`', c, '`', '\0'};
    return expected_error(*this, display);
  }
  return next_token();
}

Result<const Token*> Cursor::expect_puncts(Str chars) {
  if (!peek_puncts(chars)) {
    String display = "`";
    display.append(chars);
    display += '`';
    return expected_error(*this, display);
  }
  const Token* first = next_token();
  for (size_t i = 1; i < chars.size(); ++i) next_token();
  return first;
}

namespace cursor_detail {

const char* delimiter_display(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return "parentheses";
    case Delimiter::Brace: return "curly braces";
    case Delimiter::Bracket: return "square brackets";
    case Delimiter::None: return "invisible group";
  }
  return "group";
}

}  // namespace cursor_detail

Result<const Token*> Cursor::expect_group(Delimiter d) {
  if (!peek_group(d)) return expected_error(*this, cursor_detail::delimiter_display(d));
  return tree();
}

Status Cursor::expect_end() const {
  if (!eof()) return Diagnostic::at(span(), "unexpected token");
  return {};
}

TokenRange Cursor::until(const Cursor& later) const { return whole_trees(pos_, later.pos_); }

TokenRange whole_trees(const Token* begin, const Token* end) {
  if (begin == nullptr || end == nullptr || end < begin) return TokenRange{begin, begin};
  const Token* p = begin;
  while (p < end) {
    const Token* after = p->next();
    // `end` lies inside this tree: take the tree whole.
    if (after > end) end = after;
    p = after;
  }
  return TokenRange{begin, end};
}

Diagnostic expected_error(const Cursor& c, Str what) {
  String text;
  if (c.eof()) {
    text = "unexpected end of input, expected ";
    text.append(what);
    return Diagnostic::at(c.end_span(), move(text));
  }
  text = "expected ";
  text.append(what);
  return Diagnostic::at(c.span(), move(text));
}

bool Lookahead::peek_ident(Str text, Str display) {
  if (cursor_.peek_ident(text)) return true;
  expected_.push_back(display);
  return false;
}

bool Lookahead::peek_punct(char c, Str display) {
  if (cursor_.peek_punct(c)) return true;
  expected_.push_back(display);
  return false;
}

bool Lookahead::peek_string_literal() {
  const Token* t = cursor_.peek_token();
  if (t != nullptr && t->is_literal() && string_literal_value(*t).has_value()) return true;
  expected_.push_back("string literal");
  return false;
}

bool Lookahead::peek_any_ident(Str display) {
  if (cursor_.peek_any_ident()) return true;
  expected_.push_back(display);
  return false;
}

bool Lookahead::peek_lifetime(Str display) {
  if (cursor_.peek_lifetime()) return true;
  expected_.push_back(display);
  return false;
}

Diagnostic Lookahead::error() const {
  bool at_end = cursor_.eof();
  if (expected_.empty()) {
    if (at_end) return Diagnostic::at(cursor_.end_span(), "unexpected end of input");
    return Diagnostic::at(cursor_.span(), "unexpected token");
  }
  String text = at_end ? "unexpected end of input, expected " : "expected ";
  if (expected_.size() == 1) {
    text += expected_[0];
  } else if (expected_.size() == 2) {
    text += expected_[0];
    text += " or ";
    text += expected_[1];
  } else {
    // The prefix above says "expected "; the list form reads
    // "expected one of: a, b, c".
    text += "one of: ";
    for (size_t i = 0; i < expected_.size(); ++i) {
      if (i > 0) text += ", ";
      text += expected_[i];
    }
  }
  return Diagnostic::at(at_end ? cursor_.end_span() : cursor_.span(), move(text));
}

}  // namespace fx
