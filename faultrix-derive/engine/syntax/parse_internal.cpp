// The parser's shared helpers: node ranges, the depth limit,
// comma-separated lists, and the identifier and path-start tests every part
// of the grammar asks.

#include "syntax/parse_internal.h"

#include "syntax/parse.h"

namespace fx {

// Supplies the small tests and steps that the grammar's productions are built from. The tests take
// a const cursor and only peek; `lifetime` and `list_separator` advance it. A production saves
// `node_start` before consuming anything and passes it to `node_range` once done.
const char* const kTooDeepMessage =
    "nesting too deep for #[derive(Error)]: the limit is 4096 nested types or groups";
static_assert(kMaxDepth == 4096, "kTooDeepMessage names the limit");

// Recognised by its text alone, so rewording or prefixing the message on its way here would break
// the match.
bool is_too_deep(const Diagnostic& error) { return error.message() == Str(kTooDeepMessage); }

namespace parse_internal {

const Token* node_start(const Cursor& c) {
  const Token* t = c.peek_token();
  return t != nullptr ? t : c.pos();
}

TokenRange node_range(const Token* begin, const Cursor& c) { return whole_trees(begin, c.pos()); }

Diagnostic too_deep(const Cursor& c) { return Diagnostic::at(c.span(), kTooDeepMessage); }

bool is_segment_ident(const Token* t) {
  if (t == nullptr || !t->is_ident()) return false;
  // `r#type` passes, while a bare `type` is refused.
  return t->is_raw_ident() || !is_reserved_word(t->text);
}

bool peek_turbofish(const Cursor& c) {
  if (!c.peek_puncts("::")) return false;
  // `::` is two tokens, so index 2 is the one after it.
  const Token* t = c.peek_token(2);
  return t != nullptr && t->is_punct('<');
}

bool peek_path_start(const Cursor& c) { return c.peek_puncts("::") || is_segment_ident(c.peek_token()); }

Result<const Token*> lifetime(Cursor& c) {
  if (!c.peek_lifetime()) return expected_error(c, "lifetime");
  // Drops the apostrophe; the identifier is the next token.
  c.next_token();
  return c.next_token();
}

// End of input does not end an `Angle` list, so an unclosed `<` reaches the item parser, which
// reports it.
bool list_ends(const Cursor& c, ListEnd end) { return end == ListEnd::Group ? c.eof() : c.peek_punct('>'); }

Status list_separator(Cursor& c, ListEnd end) {
  // The closing `>` stays unconsumed for the caller. In `<A, B,>` the comma after `B` is taken
  // below, then `list_ends` stops the loop.
  if (list_ends(c, end)) return {};
  if (!c.peek_punct(',')) return expected_error(c, end == ListEnd::Group ? "`,`" : "`,` or `>`");
  c.next_token();
  return {};
}

}  // namespace parse_internal

}  // namespace fx
