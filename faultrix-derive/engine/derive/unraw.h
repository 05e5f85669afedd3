// Identifiers and field members compared without the raw prefix "r#".
//
// A field declared `r#type` must be found by a placeholder `{type}` and must
// still come out as the valid local `r#type`; these two types carry that.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/str.h"
#include "tokens/token.h"

namespace fx {

// Is `word` one the identifier parser refuses as a plain identifier (the
// language's strict and reserved keywords, "_" included).
bool is_keyword(Str word);

// Is `word` a keyword only from the 2018 edition on (`async`, `await`,
// `dyn`, `try`): code of the 2015 edition may name fields with it. The
// derive cannot know the edition of its input, and where such a word is a
// keyword it can never name a field unraw'd, so a `.try` that starts an
// expression means that field in every edition.
bool is_later_edition_keyword(Str word);

// "_N": the local that holds the tuple field at position N wherever
// generated code binds fields.
String positional_local_name(uint32_t position);

class IdentUnraw {
 public:
  IdentUnraw() = default;
  // The identifier as written ("r#" kept) and its span.
  IdentUnraw(Str text, Span span) : text_(text), span_(span) {}
  explicit IdentUnraw(const Token& ident) : text_(ident.text), span_(ident.span) {}

  Str as_written() const { return text_; }
  // Text without the raw prefix.
  Str stripped() const;
  Span span() const { return span_; }

  // Stripped names compared; spans ignored.
  friend bool operator==(const IdentUnraw& a, const IdentUnraw& b) { return a.stripped() == b.stripped(); }
  friend bool operator!=(const IdentUnraw& a, const IdentUnraw& b) { return !(a == b); }
  friend bool operator<(const IdentUnraw& a, const IdentUnraw& b) { return a.stripped() < b.stripped(); }
  // The text as written against `s`: r#source != "source".
  bool equals_written(Str s) const { return text_ == s; }

  // The identifier for a local variable of this name: the stripped name
  // with its own span, or "r#" + name at the call site for keywords that can
  // be raw.
  void to_local(TokenStream& out) const;
  TokenStream to_local() const;
  // Text of the local identifier (as to_local would write it).
  String local_text() const;

 private:
  Str text_;  // arena or input text
  Span span_;
};

class MemberUnraw {
 public:
  static MemberUnraw named(IdentUnraw ident) {
    MemberUnraw m;
    m.named_ = true;
    m.ident_ = ident;
    m.span_ = ident.span();
    return m;
  }
  static MemberUnraw unnamed(uint32_t index, Span span = Span::call_site()) {
    MemberUnraw m;
    m.index_ = index;
    m.span_ = span;
    return m;
  }

  bool is_named() const { return named_; }
  const IdentUnraw& ident() const { return ident_; }
  uint32_t index() const { return index_; }
  Span span() const { return named_ ? ident_.span() : span_; }

  friend bool operator==(const MemberUnraw& a, const MemberUnraw& b);
  friend bool operator!=(const MemberUnraw& a, const MemberUnraw& b) { return !(a == b); }
  // Named: the identifier as written against `s`; Unnamed: never.
  bool equals_written(Str s) const { return named_ && ident_.equals_written(s); }
  // Stripped name, or the index in decimal.
  String text() const;
  // Text of the local a field pattern binds the member to: the identifier's
  // local text, or positional_local_name(index).
  String local_text() const;

  // The member in code: an unsuffixed integer literal at the member's span
  // for Unnamed, the local identifier for Named.
  void to_tokens(TokenStream& out) const;
  TokenStream to_tokens() const;

 private:
  bool named_ = false;
  IdentUnraw ident_;
  uint32_t index_ = 0;
  Span span_;
};

}  // namespace fx
