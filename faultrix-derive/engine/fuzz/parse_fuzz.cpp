// Feeds arbitrary text, lexed into token trees, to the parser's entry
// points: the derive input, a type, an expression path, attributes. Any
// input must give a value or a diagnostic: never a crash, a hang, or an
// exception. Successful parses are walked (ranges printed, generics split,
// errors turned into tokens) so that a malformed range shows up too.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "derive/generics.h"
#include "host/lexer.h"
#include "syntax/parse.h"
#include "tokens/context.h"

namespace fx::parse_fuzz_detail {

void walk(const tree::Type& t) {
  (void)t.tokens.text();
  if (t.qself) walk(*t.qself);
  for (const tree::PathSegment& s : t.path.segments) {
    (void)s.tokens.text();
    for (const tree::GenericArgument& a : s.args) {
      (void)a.tokens.text();
      if (a.type) walk(*a.type);
    }
  }
  if (t.elem) walk(*t.elem);
  for (const tree::Type* e : t.elems) walk(*e);
}

void walk(const Vec<tree::Attribute>& attrs) {
  for (const tree::Attribute& a : attrs) {
    (void)a.tokens().text();
    (void)a.path.text();
    (void)a.value.text();
    (void)a.path_is("error");
  }
}

void walk(const tree::Fields& fields) {
  for (const tree::Field& f : fields.fields) {
    walk(f.attrs);
    (void)f.vis.text();
    (void)f.tokens.text();
    walk(f.ty);
  }
}

void walk(const tree::DeriveInput& item) {
  walk(item.attrs);
  (void)item.tokens.text();
  (void)item.vis.text();
  for (const tree::GenericParam& p : item.generics.params) {
    (void)p.tokens.text();
    (void)p.bounds.text();
    (void)p.default_value.text();
  }
  if (item.generics.where_clause) {
    for (TokenRange r : item.generics.where_clause->predicates) (void)r.text();
  }
  SplitGenerics split = split_for_impl(item.generics);
  (void)split.impl_generics.text();
  (void)split.ty_generics.text();
  (void)split.where_clause.text();
  walk(item.fields);
  for (const tree::Variant& v : item.variants) {
    walk(v.attrs);
    walk(v.fields);
    (void)v.discriminant.text();
    (void)v.tokens.text();
  }
}

template <class T>
void report(Result<T>& r) {
  if (!r.ok()) (void)to_compile_error(r.error()).text();
}

}  // namespace fx::parse_fuzz_detail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fx;
  using namespace fx::parse_fuzz_detail;
  std::string_view source(reinterpret_cast<const char*>(data), size);
  Context ctx;
  ContextScope scope(ctx);
  TokenStream input;
  LexError error;
  if (!lex(source, input, error)) return 0;
  try {
    Result<tree::DeriveInput> item = parse_derive_input(input);
    if (item.ok()) walk(item.value());
    report(item);

    Cursor c = Cursor::over(input);
    Result<tree::Type> ty = parse_type(c, size % 2 == 0);
    if (ty.ok()) walk(ty.value());
    report(ty);

    Cursor p = Cursor::over(input);
    Result<TokenRange> path = parse_expr_path(p);
    if (path.ok()) (void)path->text();
    (void)Cursor::over(input).until(p).text();
    report(path);

    Cursor a = Cursor::over(input);
    Result<Vec<tree::Attribute>> attrs = parse_outer_attributes(a);
    if (attrs.ok()) walk(attrs.value());
    Result<LitStr> lit = parse_lit_str(a);
    report(lit);
    if (!input.empty()) {
      Result<uint32_t> index = parse_index_literal(*input.begin());
      report(index);
    }
  } catch (...) {
    // Under the bridge this would be a panic; for the parser it is a bug.
    __builtin_trap();
  }
  return 0;
}
