// Finds, in a whole lexed source file, the items a `#[derive(Error)]`
// applies to, and builds the derive input rustc would hand the derive for
// each of them.
//
// The scanner knows item positions, not the grammar: it walks token trees,
// collecting outer attributes, and recognises `struct`, `enum` and `union`
// items after them (with any visibility). It descends into every group that
// can hold items or statements (module bodies, function bodies, impl and
// trait blocks, nested blocks and closures), and never into attributes or
// macro invocations (`macro_rules!` definitions included), whose contents
// are not items until the macro runs.
#pragma once

#include <vector>

#include "tokens/token.h"

namespace fx::expand_tool {

struct FoundItem {
  // The item from its first outer attribute (or visibility, or keyword) to
  // its end: the closing brace, or the `;` of a tuple or unit struct.
  TokenRange item;
  // The `struct`, `enum` or `union` keyword, and the item's name.
  const Token* keyword = nullptr;
  const Token* name = nullptr;
  // The last segment of the derive path (`Error` in `faultrix::Error`):
  // rustc reports the derive's call-site diagnostics there.
  const Token* derive_name = nullptr;
};

// Every item of `file` whose derive list names `Error`, directly or as a
// path, in `#[derive(...)]` or in `#[cfg_attr(..., derive(...))]`, in
// source order. The walk keeps its own stack, so nesting costs no C++
// stack.
std::vector<FoundItem> find_derive_items(const TokenStream& file);

// The derive input of `item`, shaped as rustc delivers it: every
// `cfg_attr` on the item, its variants and fields is applied (its
// condition cannot be evaluated here and is taken as true), the item's
// `derive` attributes are removed, and every token keeps its span.
TokenStream derive_input(const FoundItem& item);

}  // namespace fx::expand_tool
