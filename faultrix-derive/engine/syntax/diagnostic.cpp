// Diagnostics: construction at spans and over token ranges, and the
// `::core::compile_error! { "..." }` form that rustc reports.
#include "syntax/diagnostic.h"

#include "tokens/context.h"
#include "tokens/literal.h"

namespace fx {

Diagnostic Diagnostic::at(Span span, std::string text) {
  return between(span, span, std::move(text));
}

Diagnostic Diagnostic::over(TokenRange range, std::string text) {
  // An empty range has no token to point at; first_span/last_span give the
  // call site for it.
  return between(range.first_span(), range.last_span(), std::move(text));
}

Diagnostic Diagnostic::between(Span start, Span end, std::string text) {
  Diagnostic d;
  d.messages.push_back(Message{std::move(text), start, end});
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
    // Token text is never owned by a stream: the literal's text lives in
    // the call's arena.
    std::string_view text = Context::current().intern(string_literal_text(m.text));
    out.literal(text, m.end);
    out.close_group(body);
  }
  return out;
}

}  // namespace fx
