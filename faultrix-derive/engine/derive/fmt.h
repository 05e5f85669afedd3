// Field shorthand in format strings, and the explicit arguments behind them.
#pragma once

#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "derive/ast.h"
#include "derive/attr.h"
#include "syntax/cursor.h"

namespace fx {

// Rewrites `{name}`, `{0}`, `{name:?}`, ... into local bindings recorded in
// the record. Errors only for an ambiguous positional reference.
Status expand_shorthand(Display& display, const std::vector<Field>& fields, ContainerKind kind);

// Removes and returns the longest prefix of ASCII digits / identifier chars.
std::string_view take_int(std::string_view& text);
std::string_view take_ident(std::string_view& text);

struct FmtArguments {
  std::set<IdentUnraw> named_args;
  std::optional<TokenRange> first_positional;
};

// Never fails; consumes all tokens.
FmtArguments explicit_named_args(Cursor& input);
Result<FmtArguments> try_explicit_named_args(Cursor& input);
Result<FmtArguments> fallback_explicit_named_args(Cursor& input);
bool is_parser_full();
// The whole trees from `begin` to `end`, stepping into an invisible group
// that `end` falls inside.
TokenRange between(const Cursor& begin, const Cursor& end);

}  // namespace fx
