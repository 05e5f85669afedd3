// The helper attributes `error`, `source`, `from`, `backtrace` read into
// records, and the crate root an item names with `faultrix`.
#pragma once

#include <cstdint>

#include "base/opt.h"
#include "base/pair.h"
#include "base/sorted_set.h"
#include "base/str.h"
#include "base/vec.h"
#include "derive/token_expr.h"
#include "derive/unraw.h"
#include "syntax/cursor.h"
#include "syntax/diagnostic.h"
#include "syntax/tree.h"

namespace fx {

// The formatting traits, in their fixed order.
enum class Trait : uint8_t {
  Debug,
  Display,
  Octal,
  LowerHex,
  UpperHex,
  Pointer,
  Binary,
  LowerExp,
  UpperExp,
};

// #[error("...", args...)]
struct Display {
  const tree::Attribute* attr = nullptr;
  // The format string: its literal token (text and span) and value. After
  // shorthand expansion `message_token` is a new literal at the old span.
  Token message_token;
  String message_value;
  TokenStream arg_tokens;
  // The locals written for `.name` / `.N` in `arg_tokens`.
  Vec<ShorthandLocal> arg_locals;
  bool needs_formatting = false;
  bool formats_self = false;
  SortedSet<Pair<uint32_t, Trait>> formatted_fields;
  // (binding identifier, value tokens), in creation order. The identifier is
  // a one-token stream.
  Vec<Pair<TokenStream, TokenStream>> local_bindings;
  // Named placeholders that name no field (nor an explicit argument): left
  // to the formatting macro, and checked against the other variants where
  // the message is the enum's.
  Vec<MemberUnraw> unknown_names;
};

// #[error(fmt = path)]
struct Fmt {
  const tree::Attribute* attr = nullptr;
  TokenRange path;
};

// #[error(transparent)]
struct Transparent {
  const tree::Attribute* attr = nullptr;
  Span span;  // the `transparent` keyword
};

// #[source] and #[from]: `span` covers `#` to `]` when the host can join
// spans, and is the identifier's span otherwise.
struct Source {
  const tree::Attribute* attr = nullptr;
  Span span;
};
struct From {
  const tree::Attribute* attr = nullptr;
  Span span;
};

struct Attrs {
  Opt<Display> display;
  Opt<Source> source;
  const tree::Attribute* backtrace = nullptr;
  Opt<From> from;
  Opt<Transparent> transparent;
  Opt<Fmt> fmt;
  // The first #[faultrix(...)] attribute of the list. Its arguments are read
  // by `crate_root_attribute`, on the item only; this is what validation
  // needs to refuse it anywhere else.
  const tree::Attribute* faultrix = nullptr;
};

// The root of the runtime crate that the item's #[faultrix(crate = path)]
// or #[faultrix(crate = "path")] names, as generated paths will start with
// it; nothing when the list has no `faultrix` attribute. A written path
// keeps its tokens' locations, a path in a string takes the literal's, and
// both resolve at the call site like every other path the derive writes
// (so they mean the same in every edition); `$crate` keeps its own span,
// which is what makes it name the crate of the macro that wrote it.
Result<Opt<TokenStream>> crate_root_attribute(const Vec<tree::Attribute>& attrs);

// Reads one attribute list; the first problem is the only one reported.
Result<Attrs> get(const Vec<tree::Attribute>& attrs);
// The arguments of one #[error(...)] attribute (a message, `transparent`,
// or `fmt = path`) into `attrs`; used by `get`.
Status parse_error_attribute(Attrs& attrs, const tree::Attribute& attr);

}  // namespace fx
