// Token trees stored flat.
//
// A `TokenStream` is a vector of `Token` entries in source order. A group is
// one entry followed directly by the entries of its contents; the group entry
// records how many entries its contents take (`len`), so skipping a whole tree
// is O(1) and a cursor is just a pointer. There are no close entries.
//
// Token text is a `Str`: into the bridge's input buffer for tokens that came
// from rustc, into the per-call arena (context.h) for tokens the engine
// made. A stream never owns text; its entries live in the arena (vec.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/arena.h"
#include "base/str.h"
#include "base/vec.h"
#include "tokens/span.h"

namespace fx {

// Identifier text. A raw identifier is written with the prefix "r#"
// (`r#type`); `has_raw_prefix` and `strip_raw_prefix` are the one reading
// of that prefix.
inline bool has_raw_prefix(Str text) { return text.size() > 2 && text[0] == 'r' && text[1] == '#'; }
// "r#type" -> "type"; text without the prefix as it is.
inline Str strip_raw_prefix(Str text) { return has_raw_prefix(text) ? text.substr(2) : text; }
// Words no raw identifier may spell: `_` and the keywords that begin paths
// (`crate`, `self`, `Self`, `super`). rustc refuses `r#crate`, and so must
// every identifier the engine writes.
bool cannot_be_raw(Str word);

enum class TokenKind : uint8_t { Ident, Punct, Literal, Group };
enum class Spacing : uint8_t { Alone, Joint };
enum class Delimiter : uint8_t { Parenthesis, Brace, Bracket, None };

struct Token {
  // Ident: the identifier as written, "r#" prefix included for raw ones.
  // Punct: the one punctuation character. Literal: its source text
  // ("\"a\\n\"", "1u8", "b'x'", ...). Group: empty.
  Str text;
  // Group: the span of the whole group (open to close delimiter).
  Span span;
  // Group only: the spans of the opening and closing delimiters.
  Span span_open;
  Span span_close;
  // Group only: the number of entries of its contents (nested ones included).
  uint32_t len = 0;
  TokenKind kind = TokenKind::Punct;
  // Punct: a Spacing. Group: a Delimiter. Otherwise 0.
  uint8_t flag = 0;

  bool is_ident() const { return kind == TokenKind::Ident; }
  bool is_ident(Str s) const { return kind == TokenKind::Ident && text == s; }
  bool is_raw_ident() const { return kind == TokenKind::Ident && has_raw_prefix(text); }
  bool is_punct() const { return kind == TokenKind::Punct; }
  bool is_punct(char c) const { return kind == TokenKind::Punct && text.size() == 1 && text[0] == c; }
  bool is_literal() const { return kind == TokenKind::Literal; }
  bool is_group() const { return kind == TokenKind::Group; }
  bool is_group(Delimiter d) const { return kind == TokenKind::Group && delimiter() == d; }
  char punct_char() const { return text.empty() ? '\0' : text[0]; }
  Spacing spacing() const { return static_cast<Spacing>(flag); }
  bool joint() const { return kind == TokenKind::Punct && spacing() == Spacing::Joint; }
  Delimiter delimiter() const { return static_cast<Delimiter>(flag); }

  // The entry after this whole tree (skips a group's contents).
  const Token* next() const { return this + 1 + (kind == TokenKind::Group ? len : 0); }
  // A group's contents.
  const Token* inner_begin() const { return this + 1; }
  const Token* inner_end() const { return this + 1 + len; }
};

// Every token of every input and output stream is one entry, so a byte more
// here is a byte more per token in the engine's largest tables (and in the
// copies the derive makes of them).
static_assert(sizeof(Token) == 40, "Token grew");

// A borrowed run of whole token trees: [begin, end). Syntax-tree nodes and the
// model refer to the input through ranges; the input outlives them.
struct TokenRange {
  const Token* begin = nullptr;
  const Token* end = nullptr;

  bool empty() const { return begin == end; }
  // Number of top-level trees.
  size_t tree_count() const;
  // Span of the first token and of the last top-level tree; call-site for an
  // empty range. A diagnostic "over" a node uses these two.
  Span first_span() const;
  Span last_span() const;
  // Stable text form (see TokenStream::text).
  String text() const;
};

class TokenStream {
 public:
  TokenStream() = default;

  // Building. Every builder takes the span the new token carries. The text
  // of identifiers and literals is copied into the installed Context's arena
  // (when one is installed), so callers may pass temporaries.
  void ident(Str text, Span span = Span::call_site());
  // `c` must be an ASCII character (InternalError otherwise).
  void punct(char c, Spacing spacing, Span span = Span::call_site());
  // A multi-character operator such as "::" or "=>": every character but the
  // last joint, the last alone.
  void puncts(Str chars, Span span = Span::call_site());
  // A literal token from its source text.
  void literal(Str text, Span span = Span::call_site());
  // A group holding a copy of `inner`; open/close spans equal `span`.
  void group(Delimiter delim, const TokenStream& inner, Span span = Span::call_site());
  // Opens a group whose contents are whatever is appended until the matching
  // `close_group(handle)`.
  size_t open_group(Delimiter delim, Span span = Span::call_site());
  // Throws InternalError when `handle` names no group entry.
  void close_group(size_t handle);

  // Copies trees in, keeping their spans.
  void append(const TokenStream& other);
  void append(TokenRange range);
  void append_tree(const Token* tree);

  // Entries.
  const Token* begin() const { return toks_.data(); }
  const Token* end() const { return toks_.data() + toks_.size(); }
  size_t entry_count() const { return toks_.size(); }
  bool empty() const { return toks_.empty(); }
  TokenRange range() const { return TokenRange{begin(), end()}; }
  const Vec<Token>& entries() const { return toks_; }
  // Appends a raw entry; the bridge decoder uses it. Callers keep group
  // lengths consistent.
  void push_entry(const Token& t) { toks_.push_back(t); }
  Vec<Token>& mutable_entries() { return toks_; }

  // Stable, span-independent text form. Tokens are separated by one space,
  // except that a joint punct is glued to a punct directly after it in the
  // same group ("::", "=>"), and a `'` to an identifier after it ("'a").
  // Groups render as "( ... )", "{ ... }", "[ ... ]" (empty: "()", "{}",
  // "[]"), invisible groups as their contents alone; no leading or trailing
  // space. Since only tokens of the same group glue, the spacing of a group's
  // last token never shows. So `::core::fmt::Debug` is
  // ":: core :: fmt :: Debug" and `Vec<u8>` is "Vec < u8 >". Bound inference
  // keys on it and tests compare it. Throws InternalError for a group whose
  // length runs past its stream.
  String text() const;

 private:
  Vec<Token> toks_;
};

// Appends `made`, which was built inside `scope`, to `into`, which lives
// outside it, and ends the scope: the tokens are copied out of the arena
// first, the scope's temporaries released, and then the tokens appended,
// their texts that were made inside the scope copied into what remains.
// So a piece of output built from many temporaries keeps only its tokens.
// A large stream kept into an empty one is not copied: its block leaves the
// scope and `into` takes it over. Throws InternalError when `into` itself
// was made inside the scope.
void append_kept(TokenStream& into, TokenStream&& made, TempScope& scope);

}  // namespace fx
