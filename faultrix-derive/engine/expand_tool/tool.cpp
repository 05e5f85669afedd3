// The expansion tool's driver: lex a file, find its derive items, run the
// derive on each through the engine's entry, print items, expansions and
// diagnostics (tool.h).
#include "expand_tool/tool.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "base/fail.h"
#include "expand_tool/render.h"
#include "expand_tool/run_derive.h"
#include "expand_tool/scan.h"
#include "host/lexer.h"
#include "tokens/context.h"
#include "tokens/literal.h"

namespace fx::expand_tool {

namespace tool_detail {

enum : int32_t { kClean = 0, kDiagnostics = 1, kFailed = 2 };

struct Texts {
  std::string out;
  std::string err;
};

struct Bytes {
  uint32_t begin = 0;
  uint32_t end = 0;
};

// The byte range of `s`, or of `fallback` when `s` has none (the call
// site, which rustc shows at the derive's name).
Bytes bytes_of(const Context& ctx, Span s, Span fallback) {
  Bytes b;
  if (!ctx.byte_range(s, b.begin, b.end)) ctx.byte_range(fallback, b.begin, b.end);
  return b;
}

// Renders the compile errors at the top level of `output`: each is
// `::core::compile_error! { "message" }`, from its first token to its
// brace group. Returns how many there were.
int report_compile_errors(const Context& ctx, const TokenStream& output, Str source, Str file, Span at,
                          std::string& err) {
  int count = 0;
  const Token* window[5] = {};
  for (const Token* t = output.begin(); t != output.end(); t = t->next()) {
    const Token* bang = t->next();
    const Token* group = bang != output.end() ? bang->next() : output.end();
    bool is_error = t->is_ident("compile_error") && bang != output.end() && bang->is_punct('!') &&
                    group != output.end() && group->is_group(Delimiter::Brace) && group->len == 1 &&
                    group->inner_begin()->is_literal();
    if (is_error) {
      // `:: core ::` before the name belongs to the invocation.
      const Token* first =
          window[0] != nullptr && window[2] != nullptr && window[2]->is_ident("core") ? window[0] : t;
      Opt<String> message = string_literal_value(*group->inner_begin());
      Str text = message ? Str(message->view()) : Str(group->inner_begin()->text);
      Bytes from = bytes_of(ctx, first->span, at);
      Bytes to = bytes_of(ctx, group->span, at);
      err += render_diagnostic(source, file, text, from.begin, to.end > from.begin ? to.end : from.end);
      ++count;
    }
    for (int i = 0; i < 4; ++i) window[i] = window[i + 1];
    window[4] = t;
  }
  return count;
}

// Appends the source lines of bytes [begin, end), from the start of the
// first line when only blanks precede `begin` there, without the
// indentation all of them share: a nested item reads as one at the top.
void append_dedented(std::string& out, Str source, uint32_t begin, uint32_t end) {
  uint32_t from = begin;
  while (from > 0 && (source[from - 1] == ' ' || source[from - 1] == '\t')) --from;
  if (from == 0 || source[from - 1] == '\n') begin = from;
  Str text = source.substr(begin, end - begin);
  size_t common = Str::npos;
  for (size_t at = 0; at < text.size();) {
    size_t stop = text.find('\n', at);
    if (stop == Str::npos) stop = text.size();
    size_t blanks = 0;
    while (at + blanks < stop && (text[at + blanks] == ' ' || text[at + blanks] == '\t')) ++blanks;
    if (at + blanks < stop && blanks < common) common = blanks;
    at = stop + 1;
  }
  if (common == Str::npos) common = 0;
  for (size_t at = 0; at < text.size();) {
    size_t stop = text.find('\n', at);
    if (stop == Str::npos) stop = text.size();
    size_t skip = at + common <= stop ? common : stop - at;
    out.append(text.data() + at + skip, stop - at - skip);
    if (stop < text.size()) out += '\n';
    at = stop + 1;
  }
}

int32_t expand_source(Str source, Str file, uint32_t flags, Texts& texts) {
  Context ctx;
  ContextScope scope(ctx);
  TokenStream tokens;
  LexError lex_error;
  if (!lex(source, tokens, lex_error)) {
    texts.err +=
        render_diagnostic(source, file, lex_error.message.view(), lex_error.offset, lex_error.offset);
    return kDiagnostics;
  }
  int32_t status = kClean;
  std::vector<FoundItem> items = find_derive_items(tokens);
  for (const FoundItem& item : items) {
    Bytes whole = bytes_of(ctx, item.item.first_span(), item.name->span);
    Bytes last = bytes_of(ctx, item.item.last_span(), item.name->span);
    // The header names the item's position as rustc would: at its name.
    LineCol where = line_col(source, bytes_of(ctx, item.name->span, item.name->span).begin);
    if (!texts.out.empty()) texts.out += "\n";
    texts.out += "// " + std::string(file.data(), file.size()) + ":" + std::to_string(where.line) + ":" +
                 std::to_string(where.col) + "\n";
    append_dedented(texts.out, source, whole.begin, last.end);
    texts.out += "\n\n// #[derive(Error)] on `" +
                 std::string(item.name->text.data(), item.name->text.size()) + "` generates:\n";
    DeriveRun run = run_derive(derive_input(item), flags);
    if (!run.ok) {
      Bytes at = bytes_of(ctx, item.derive_name->span, item.name->span);
      std::string message = "proc-macro derive panicked: " + run.failure;
      texts.err += render_diagnostic(source, file, Str(message), at.begin, at.end);
      status = kDiagnostics;
      continue;
    }
    texts.out += pretty_tokens(run.output);
    if (report_compile_errors(ctx, run.output, source, file, item.derive_name->span, texts.err) > 0) {
      status = kDiagnostics;
    }
  }
  if (items.empty()) {
    texts.err +=
        "note: no struct, enum or union in " + std::string(file.data(), file.size()) + " derives Error\n";
  }
  return status;
}

// Copies `a` then `b` into a malloc'd buffer for the caller; null when
// empty or out of memory. Allocates nothing else, so it is safe while
// handling bad_alloc.
void hand_out(uint8_t** out, size_t* out_len, Str a, Str b = Str()) noexcept {
  *out = nullptr;
  *out_len = 0;
  size_t n = a.size() + b.size();
  if (n == 0) return;
  void* p = std::malloc(n);
  if (p == nullptr) return;
  if (!a.empty()) std::memcpy(p, a.data(), a.size());
  if (!b.empty()) std::memcpy(static_cast<char*>(p) + a.size(), b.data(), b.size());
  *out = static_cast<uint8_t*>(p);
  *out_len = n;
}

}  // namespace tool_detail

}  // namespace fx::expand_tool

extern "C" int32_t faultrix_expand_source(const uint8_t* source, size_t source_len, const uint8_t* file,
                                          size_t file_len, uint32_t flags, uint8_t** out, size_t* out_len,
                                          uint8_t** err, size_t* err_len) noexcept {
  using namespace fx::expand_tool::tool_detail;
  if (out == nullptr || out_len == nullptr || err == nullptr || err_len == nullptr) return kFailed;
  *out = *err = nullptr;
  *out_len = *err_len = 0;
  int32_t status = kFailed;
  try {
    Texts texts;
    fx::Str src(reinterpret_cast<const char*>(source), source_len);
    fx::Str name(reinterpret_cast<const char*>(file), file_len);
    // The lexer's offsets and the spans are 32-bit.
    if (source_len > 0xFFFFFFF0u) {
      hand_out(err, err_len, "error: too large to expand: ", name);
      return kFailed;
    }
    status = fx::expand_tool::tool_detail::expand_source(src, name, flags, texts);
    hand_out(out, out_len, texts.out);
    hand_out(err, err_len, texts.err);
    return status;
  } catch (const fx::InternalError& e) {
    hand_out(err, err_len, "error: internal error: ", e.message);
  } catch (const std::exception& e) {
    hand_out(err, err_len, "error: internal error: ", e.what());
  } catch (...) {
    hand_out(err, err_len, "error: internal error: unknown exception");
  }
  return kFailed;
}
