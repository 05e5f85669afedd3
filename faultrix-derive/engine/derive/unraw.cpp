// Raw-prefix-insensitive identifiers and members.
#include "derive/unraw.h"

#include "base/str.h"
#include "syntax/parse.h"
#include "tokens/literal.h"

namespace fx {

namespace unraw_detail {

// Whether a local of this name must be written raw: a keyword that can be
// raw (one that cannot stays as it is), or `gen`, which the 2024 edition reserves and every edition
// accepts as `r#gen` (the derive cannot know the edition of the code it
// writes into).
bool local_is_raw(Str name) { return (is_keyword(name) || name == "gen") && !cannot_be_raw(name); }

}  // namespace unraw_detail

bool is_keyword(Str word) {
  // The identifier parser's own set, so the two never drift apart, plus the
  // keywords it lets begin a path (the words that cannot be raw; `_` is in
  // both).
  return is_reserved_word(word) || cannot_be_raw(word);
}

bool is_later_edition_keyword(Str word) {
  return word == "async" || word == "await" || word == "dyn" || word == "try";
}

Str IdentUnraw::stripped() const { return strip_raw_prefix(text_); }

String IdentUnraw::local_text() const {
  Str name = stripped();
  if (unraw_detail::local_is_raw(name)) return "r#" + String(name);
  return String(name);
}

void IdentUnraw::to_local(TokenStream& out) const {
  Str name = stripped();
  if (unraw_detail::local_is_raw(name)) {
    // A keyword-named field must become a raw local; the new identifier
    // resolves at the call site like every other generated local.
    out.ident(local_text(), Span::call_site());
  } else {
    out.ident(name, span_);
  }
}

TokenStream IdentUnraw::to_local() const {
  TokenStream out;
  to_local(out);
  return out;
}

bool operator==(const MemberUnraw& a, const MemberUnraw& b) {
  if (a.named_ != b.named_) return false;
  return a.named_ ? a.ident_ == b.ident_ : a.index_ == b.index_;
}

String MemberUnraw::text() const { return named_ ? String(ident_.stripped()) : to_string(index_); }

String positional_local_name(uint32_t position) { return "_" + to_string(position); }

String MemberUnraw::local_text() const {
  return named_ ? ident_.local_text() : positional_local_name(index_);
}

void MemberUnraw::to_tokens(TokenStream& out) const {
  if (named_) {
    ident_.to_local(out);
  } else {
    out.literal(integer_literal_text(index_), span_);
  }
}

TokenStream MemberUnraw::to_tokens() const {
  TokenStream out;
  to_tokens(out);
  return out;
}

}  // namespace fx
