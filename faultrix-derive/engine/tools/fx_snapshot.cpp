// Prints every token the derive generates for every derive item of the
// given source files, one token per line with its kind, spacing or
// delimiter, and its spans described structurally, so that two builds of
// the engine can be compared by diffing their output:
//
//   fx_snapshot file.rs...
//
// Items are found as faultrix-expand finds them (expand_tool/scan.h); each
// is expanded directly by `derive_error` in a lexer context, so spans are
// byte ranges of the file and recipes over them. A span is printed by what
// it means, not by its id, so a change in the order recipes are made does
// not show as a difference.
#include <cstdio>
#include <exception>
#include <string>

#include "base/fail.h"
#include "derive/lib.h"
#include "expand_tool/scan.h"
#include "host/lexer.h"
#include "tokens/context.h"

namespace fx::fx_snapshot_detail {

std::string read_file(const char* path, bool& ok) {
  std::string out;
  std::FILE* f = std::fopen(path, "rb");
  ok = f != nullptr;
  if (!ok) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

std::string describe(const Context& ctx, Span s) {
  using Kind = Context::SpanEntry::Kind;
  const Context::SpanEntry& e = ctx.entry(s);
  switch (e.kind) {
    case Kind::CallSite: return "call";
    case Kind::MixedSite: return "mixed";
    case Kind::Host: return "host" + std::to_string(s.id);
    case Kind::Range: return std::to_string(e.a) + ".." + std::to_string(e.b);
    case Kind::Resolved: return "at(" + describe(ctx, Span{e.a}) + "," + describe(ctx, Span{e.b}) + ")";
    case Kind::Joined: return "join(" + describe(ctx, Span{e.a}) + "," + describe(ctx, Span{e.b}) + ")";
  }
  return "?";
}

void print_tokens(const Context& ctx, const Token* begin, const Token* end, int depth) {
  static const char* const kDelims[] = {"()", "{}", "[]", "none"};
  for (const Token* t = begin; t != end; t = t->next()) {
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    switch (t->kind) {
      case TokenKind::Ident: line += "ident " + std::string(t->text.data(), t->text.size()); break;
      case TokenKind::Literal: line += "lit " + std::string(t->text.data(), t->text.size()); break;
      case TokenKind::Punct:
        line += "punct " + std::string(t->text.data(), t->text.size());
        line += t->joint() ? " joint" : " alone";
        break;
      case TokenKind::Group:
        line += std::string("group ") + kDelims[static_cast<int>(t->delimiter())];
        line += " open " + describe(ctx, t->span_open) + " close " + describe(ctx, t->span_close);
        break;
    }
    line += " @ " + describe(ctx, t->span);
    std::puts(line.c_str());
    if (t->is_group()) print_tokens(ctx, t->inner_begin(), t->inner_end(), depth + 1);
  }
}

// Returns false when the file could not be read or lexed.
bool snapshot_file(const char* path) {
  bool ok = false;
  std::string source = read_file(path, ok);
  if (!ok) {
    std::fprintf(stderr, "%s: cannot read\n", path);
    return false;
  }
  Context ctx;
  ContextScope scope(ctx);
  TokenStream file;
  LexError error;
  if (!lex(source, file, error)) {
    std::printf("# %s: does not lex\n", path);
    return true;
  }
  for (const expand_tool::FoundItem& item : expand_tool::find_derive_items(file)) {
    uint32_t begin = 0;
    uint32_t end = 0;
    ctx.byte_range(item.name->span, begin, end);
    std::printf("# %s @%u %.*s\n", path, begin, static_cast<int>(item.name->text.size()),
                item.name->text.data());
    try {
      TokenStream out = derive_error(expand_tool::derive_input(item));
      print_tokens(ctx, out.begin(), out.end(), 1);
    } catch (const InternalError& e) {
      std::printf("  internal error: %s\n", e.message);
    } catch (const std::exception& e) {
      std::printf("  internal error: %s\n", e.what());
    }
  }
  return true;
}

}  // namespace fx::fx_snapshot_detail

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    if (!fx::fx_snapshot_detail::snapshot_file(argv[i])) status = 1;
  }
  return status;
}
