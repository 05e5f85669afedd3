// Diagnostics: construction at spans and over token ranges, and the
// `::core::compile_error! { "..." }` form that rustc reports.
#include "syntax/diagnostic.h"

#include "tokens/context.h"
#include "tokens/literal.h"
#include "tokens/str.h"

namespace fx {

Diagnostic Diagnostic::at(Span span, Str text) { return between(span, span, text); }

Diagnostic Diagnostic::over(TokenRange range, Str text) {
  // An empty range has no token to point at; first_span/last_span give the
  // call site for it.
  return between(range.first_span(), range.last_span(), text);
}

Diagnostic Diagnostic::between(Span start, Span end, Str text) {
  // The text may be a String about to go out of scope: keep a copy.
  Diagnostic d;
  d.messages.push_back(Message{Context::current().intern(text), start, end});
  return d;
}

TokenStream to_compile_error(const Diagnostic& diagnostic) {
  TokenStream out;
  for (const Diagnostic::Message& m : diagnostic.messages) {
    // rustc underlines from the first token of the invocation to its last
    // tree, so the path and `!` carry the start span and the braces the end.
    out.punct(':', Spacing::Joint, m.start);
    out.punct(':', Spacing::Alone, m.start);
    out.ident("core", m.start);
    out.punct(':', Spacing::Joint, m.start);
    out.punct(':', Spacing::Alone, m.start);
    out.ident("compile_error", m.start);
    out.punct('!', Spacing::Alone, m.start);
    size_t body = out.open_group(Delimiter::Brace, m.end);
    // The stream copies the literal's text into the call's arena.
    out.literal(string_literal_text(m.text), m.end);
    out.close_group(body);
  }
  return out;
}

}  // namespace fx
