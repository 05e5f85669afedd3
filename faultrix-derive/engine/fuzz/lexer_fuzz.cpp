// Fuzzes the lexer, the text form and templates with arbitrary source text.
//
// Beyond "no crash, no hang", it checks what the rest of the engine relies
// on: group lengths stay inside the stream, every recorded span lies inside
// the source, the text form lexes back to itself, and a template built from
// the input (when it is written only in the forms templates use) reads as
// the lexer reads it and expands with every placeholder bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/fail.h"
#include "host/lexer.h"
#include "tokens/context.h"
#include "tokens/quote.h"
#include "tokens/token.h"

namespace fx::lexer_fuzz {

void check(bool ok) {
  if (!ok) std::abort();
}

void check_stream(const TokenStream& ts, const Context& ctx, size_t source_size) {
  for (const Token& t : ts.entries()) {
    if (t.is_group()) check(t.inner_end() <= ts.end());
    for (Span s : {t.span, t.span_open, t.span_close}) {
      uint32_t b = 0, e = 0;
      if (ctx.byte_range(s, b, e)) check(b <= e && e <= source_size);
    }
  }
}

// The same tokens: kind, text, spacing and delimiter, group lengths.
bool same_tokens(const TokenStream& a, const TokenStream& b) {
  if (a.entry_count() != b.entry_count()) return false;
  for (size_t i = 0; i < a.entry_count(); ++i) {
    const Token& x = a.entries()[i];
    const Token& y = b.entries()[i];
    if (x.kind != y.kind || x.flag != y.flag || x.text != y.text || x.len != y.len) return false;
  }
  return true;
}

// Called only for source that lexes. Templates are read by their own
// reader, which takes only the forms templates are written in and refuses
// anything else (a comment, a character or float literal) with an
// InternalError; what it takes it must read as the lexer does, and
// expanding must then succeed: any other exception escapes and counts as a
// crash.
void fuzz_template(std::string_view source, const TokenStream& plain) {
  std::unique_ptr<Template> built;
  try {
    built = std::make_unique<Template>(source);
  } catch (const InternalError&) {
    return;
  }
  const Template& t = *built;
  // Placeholder names: `#` directly followed by an identifier in the same
  // group, found independently of the template's own scan.
  std::vector<std::string> distinct;
  std::vector<const Token*> ends{plain.end()};
  for (const Token* p = plain.begin(); p < plain.end(); ++p) {
    while (p >= ends.back()) ends.pop_back();
    if (p->is_group()) {
      ends.push_back(p->inner_end());
      continue;
    }
    if (p->is_punct('#') && p + 1 < ends.back() && p[1].is_ident()) {
      std::string name(p[1].text);
      bool seen = false;
      for (const std::string& d : distinct) seen = seen || d == name;
      if (!seen) distinct.push_back(name);
      ++p;
    }
  }
  TokenStream value = lex_or_throw("x (y)", false);
  TokenStream out;
  // Binding lists are initializer lists, so only up to two names are tried.
  if (distinct.empty()) {
    out = t.expand({});
    check(same_tokens(out, plain));
  } else if (distinct.size() == 1) {
    out = t.expand({{distinct[0], value}});
  } else if (distinct.size() == 2) {
    out = t.expand({{distinct[0], value}, {distinct[1], value}});
  } else {
    return;
  }
  for (const Token& tok : out.entries()) {
    if (tok.is_group()) check(tok.inner_end() <= out.end());
  }
  (void)out.text();
}

}  // namespace fx::lexer_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fx;
  using namespace fx::lexer_fuzz;
  std::string source(reinterpret_cast<const char*>(data), size);
  Context ctx;
  ContextScope scope(ctx);
  TokenStream ts;
  LexError error;
  if (!lex(source, ts, error, /*record_spans=*/true)) {
    check(error.offset <= size);
    check(!error.message.empty());
    return 0;
  }
  check_stream(ts, ctx, size);

  // The text form is a fixed point: lexing it again gives the same text.
  std::string text(ts.text());
  TokenStream again;
  LexError again_error;
  check(lex(text, again, again_error, /*record_spans=*/false));
  check(again.text() == text);

  fuzz_template(source, lex_or_throw(source, false));
  return 0;
}
