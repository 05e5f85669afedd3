// A message read against the fields of its struct or variant: the fields
// it names, its field shorthand, and the explicit arguments behind them.
#pragma once

#include "base/opt.h"
#include "base/str.h"
#include "base/vec.h"
#include "derive/ast.h"
#include "derive/attr.h"
#include "derive/format_string.h"
#include "syntax/cursor.h"

namespace fx {

// A message is read against the fields of its struct or variant in two
// stages, which the types keep in order: what the first returns is what
// the second takes.
//
// 1. `mark_fields_named` reads the format string once (format_string.h)
//    and marks the fields the message names bare: by a width or precision
//    `name$`, or by an identifier of its explicit arguments. Those fields
//    keep their own names as locals (field_local.h).
// 2. `expand_shorthand` rewrites `{name}`, `{0}`, `{name:?}`, ... that name
//    a field of the container into bindings of the fields' locals, records
//    which field is formatted with which trait, and gives the arguments'
//    `.name` shorthand the same locals. Errors only for
//    an ambiguous positional reference (`{0}` in a tuple-like container when
//    a positional argument is also given). A malformed format string is
//    left as written for the formatting macro to report.
class MessageScan {
 private:
  explicit MessageScan(FormatString format) : format_(move(format)) {}
  friend MessageScan mark_fields_named(Vec<Field>& fields, const Display& display);
  friend Status expand_shorthand(Display& display, MessageScan&& scan, const Vec<Field>& fields,
                                 ContainerKind kind);

  // Points into the record's message.
  FormatString format_;
};
MessageScan mark_fields_named(Vec<Field>& fields, const Display& display);
Status expand_shorthand(Display& display, MessageScan&& scan, const Vec<Field>& fields, ContainerKind kind);

// What the explicit arguments after a format string bind.
struct FmtArguments {
  // Names of `name = value` arguments, compared without the raw prefix.
  SortedSet<IdentUnraw> named_args;
  // The tokens of the first positional argument; only known when every
  // argument could be delimited exactly. A copy, because the argument may
  // end inside an invisible group, which no single range of whole trees
  // can describe.
  Opt<TokenStream> first_positional;
};

// Scans the arguments (normally starting with their leading comma). Never
// fails and consumes all tokens: when the arguments cannot be delimited
// exactly it falls back to a coarse search for `, name =`.
FmtArguments explicit_named_args(Cursor& input);
// The exact scan: one expression per comma-separated argument.
Result<FmtArguments> try_explicit_named_args(Cursor& input);
// The coarse scan: `, name =` between top-level token trees. Understands
// any tokens and consumes them all.
FmtArguments fallback_explicit_named_args(Cursor& input);
// The whole trees from `begin` up to `end` (both over the same tokens,
// `begin` not after `end`), stepping into an invisible group that `end`
// falls inside.
TokenStream between(const Cursor& begin, const Cursor& end);

}  // namespace fx
