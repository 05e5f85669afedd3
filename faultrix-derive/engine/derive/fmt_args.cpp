// The explicit arguments after a format string: which names they bind and
// where the first positional one is.
//
// Shorthand expansion needs both: a placeholder naming an explicit argument
// is not a field, and `{0}` in a tuple-like container is ambiguous when a
// positional argument exists. The arguments themselves are never changed
// and never judged here; the formatting macro sees them as written.
#include <cstddef>

#include "base/opt.h"
#include "base/str.h"
#include "derive/fmt.h"
#include "derive/scan_expr.h"

namespace fx::fmt_args_detail {

// `name =` at the cursor, where `name` is any identifier (keywords
// included) and the `=` does not start `==`.
bool peek_named_arg(const Cursor& c, size_t offset) {
  const Token* name = c.peek_token(offset);
  const Token* eq = c.peek_token(offset + 1);
  if (name == nullptr || !name->is_ident() || eq == nullptr || !eq->is_punct('=')) return false;
  if (!eq->joint()) return true;
  const Token* after = c.peek_token(offset + 2);
  return after == nullptr || !after->is_punct('=');
}

// Consumes `name =` (after peek_named_arg said it is there) and records
// the name.
void take_named_arg(Cursor& c, FmtArguments& out) {
  const Token* name = c.next_token();
  c.next_token();
  out.named_args.insert(IdentUnraw(*name));
}

}  // namespace fx::fmt_args_detail

namespace fx {

FmtArguments explicit_named_args(Cursor& input) {
  Cursor exact = input.fork();
  Result<FmtArguments> found = try_explicit_named_args(exact);
  if (found.ok()) {
    input.advance_to(exact);
    return move(found.value());
  }
  return fallback_explicit_named_args(input);
}

Result<FmtArguments> try_explicit_named_args(Cursor& input) {
  // The parser keeps expressions as tokens (it parses no blocks or items),
  // so every argument is delimited by the scanner.
  FmtArguments out;
  while (!input.eof()) {
    FX_TRY(input.expect_punct(','));
    // A trailing comma ends the arguments.
    if (input.eof()) break;
    Opt<Cursor> positional;
    if (fmt_args_detail::peek_named_arg(input, 0)) {
      fmt_args_detail::take_named_arg(input, out);
    } else {
      positional = input.fork();
    }
    FX_TRY(scan_expr(input));
    if (positional && !out.first_positional) out.first_positional = between(*positional, input);
  }
  return out;
}

FmtArguments fallback_explicit_named_args(Cursor& input) {
  FmtArguments out;
  while (!input.eof()) {
    const Token* next = input.peek_token();
    if (next != nullptr && next->is_punct(',') && fmt_args_detail::peek_named_arg(input, 1)) {
      input.next_token();
      fmt_args_detail::take_named_arg(input, out);
    } else {
      input.tree();
    }
  }
  return out;
}

TokenStream between(const Cursor& begin, const Cursor& end) {
  TokenStream out;
  const Token* pos = begin.pos();
  const Token* stop = end.pos();
  while (pos < stop) {
    const Token* after = pos->next();
    if (after > stop) {
      // `end` lies inside this tree: inside an invisible group the argument
      // continues with the group's own trees; inside any other group the
      // tree is taken whole if it is all there is.
      if (pos->is_group(Delimiter::None)) {
        pos = pos->inner_begin();
        continue;
      }
      if (out.empty()) out.append_tree(pos);
      break;
    }
    out.append_tree(pos);
    pos = after;
  }
  return out;
}

}  // namespace fx
