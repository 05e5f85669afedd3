// Diagnostics: construction at spans and over token ranges, and the
// `compile_error! { "..." }` form that rustc reports.
#include "syntax/diagnostic.h"

#include "base/str.h"
#include "tokens/context.h"
#include "tokens/literal.h"

namespace fx {

Diagnostic Diagnostic::at(Span span, Str text) { return between(span, span, text); }

Diagnostic Diagnostic::over(TokenRange range, Str text) {
  // An empty range has no token to point at; first_span/last_span give the
  // call site for it.
  return between(range.first_span(), range.last_span(), text);
}

Diagnostic Diagnostic::between(Span start, Span end, Str text) {
  // The text may be a String about to go out of scope: keep a copy.
  return Diagnostic{Context::current().intern(text), start, end};
}

TokenStream to_compile_error(const Diagnostic& diagnostic) {
  TokenStream out;
  const Diagnostic& d = diagnostic;
  // rustc underlines from the first token of the invocation to its last
  // tree, so the name and `!` carry the start span and the braces the end.
  // The macro is named without a path: it sits at the user's tokens, where
  // `::core` would name the crate root in a 2015 crate, and a path would
  // meet whatever the user's module calls `core`; the compiler's own
  // `compile_error!` is found in every module of every edition, one without
  // the implicit prelude too.
  out.ident("compile_error", d.start);
  out.punct('!', Spacing::Alone, d.start);
  size_t body = out.open_group(Delimiter::Brace, d.end);
  // The stream copies the literal's text into the call's arena.
  out.literal(string_literal_text(d.text), d.end);
  out.close_group(body);
  return out;
}

}  // namespace fx
