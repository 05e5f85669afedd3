// The derive's entry.
#include "derive/lib.h"

#include "base/str.h"
#include "derive/expand.h"
#include "syntax/diagnostic.h"
#include "syntax/parse.h"

namespace fx {

namespace lib_detail {

// Items of at least this many token entries run in a scope of their own.
constexpr size_t kScopedItem = 4096;

TokenStream derive_parsed(const TokenStream& input) {
  Result<tree::DeriveInput> parsed = parse_derive_input(input);
  if (parsed.ok()) return derive(parsed.value());
  // A body nested past the limit is valid code the derive refuses. The
  // item's name and generics can still be read, and the fallback impls then
  // keep the refusal the only error: without them every use of the type's
  // Display or Error would fail too. Any other parse error leaves no item to
  // write them for, and neither does a head that is itself too deep.
  if (is_too_deep(parsed.error())) {
    Result<tree::DeriveInput> head = parse_derive_head(input);
    if (head.ok()) return derive(head.value(), &parsed.error());
  }
  return to_compile_error(parsed.error());
}

}  // namespace lib_detail

TokenStream derive_error(const TokenStream& input) {
  // The syntax tree, the model and every temporary of a large item go once
  // the output is written, before the caller encodes it. A small item's
  // are a few chunks, less than copying its output out of a scope costs.
  if (input.entry_count() < lib_detail::kScopedItem) return lib_detail::derive_parsed(input);
  TokenStream out;
  TempScope scope;
  append_kept(out, lib_detail::derive_parsed(input), scope);
  return out;
}

}  // namespace fx
