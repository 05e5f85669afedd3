// Prints what the derive generates for an item, for debugging the engine
// without rustc:
//
//   fx_expand item.rs        (or the item on standard input)
//
// The item is lexed as Rust source (with « » marking invisible groups, as
// the lexer documents) and the generated tokens are printed in their text
// form, one top-level item per line.
#include <cstdio>
#include <exception>
#include <string>

#include "base/fail.h"
#include "derive/lib.h"
#include "host/lexer.h"
#include "tokens/context.h"

namespace fx::fx_expand_detail {

std::string read_all(std::FILE* f) {
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return out;
}

// Prints one line per generated item: everything up to and including each
// top-level brace group (the text form of each piece keeps its own spacing).
void print_items(const TokenStream& ts) {
  TokenStream item;
  for (const Token* t = ts.begin(); t != ts.end(); t = t->next()) {
    item.append_tree(t);
    if (t->is_group(Delimiter::Brace)) {
      std::puts(item.text().c_str());
      item = TokenStream();
    }
  }
  if (!item.empty()) std::puts(item.text().c_str());
}

}  // namespace fx::fx_expand_detail

int main(int argc, char** argv) {
  using namespace fx;
  std::FILE* in = stdin;
  if (argc > 1) {
    in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
      std::perror(argv[1]);
      return 2;
    }
  }
  std::string source = fx_expand_detail::read_all(in);
  if (in != stdin) std::fclose(in);
  try {
    Context ctx;
    ContextScope scope(ctx);
    TokenStream input;
    LexError error;
    if (!lex(source, input, error)) {
      std::fprintf(stderr, "lex error at byte %u: %s\n", error.offset, error.message.c_str());
      return 1;
    }
    fx_expand_detail::print_items(derive_error(input));
  } catch (const InternalError& e) {
    std::fprintf(stderr, "internal error: %s\n", e.message);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "internal error: %s\n", e.what());
    return 1;
  }
  return 0;
}
