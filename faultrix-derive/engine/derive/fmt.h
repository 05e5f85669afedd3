// Field shorthand in format strings, and the explicit arguments behind them.
#pragma once

#include "base/opt.h"
#include "base/str.h"
#include "base/vec.h"
#include "derive/ast.h"
#include "derive/attr.h"
#include "syntax/cursor.h"

namespace fx {

// Rewrites `{name}`, `{0}`, `{name:?}`, ... that name a field of the
// container into local bindings recorded in the record, and records which
// field is formatted with which trait. Errors only for an ambiguous
// positional reference (`{0}` in a tuple-like container when a positional
// argument is also given). A malformed format string is left as written for
// the formatting macro to report.
Status expand_shorthand(Display& display, const Vec<Field>& fields, ContainerKind kind);

// Remove and return the longest prefix of ASCII digits (take_int), or of
// characters that may continue an identifier (take_ident: letters of any
// script, digits, `_`); the whole text when all of it
// qualifies.
Str take_int(Str& text);
Str take_ident(Str& text);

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
