// The derive's entry: what comes out for input that does not parse, for a
// union, and for valid items.
#include "derive/lib.h"

#include <string>
#include <vector>

#include "syntax/parse.h"
#include "tests/support/golden.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

class LibTest : public testing::EngineTest {
 protected:
  // Top-level trees of the output whose text contains `needle`.
  static size_t count_trees_with(const TokenStream& out, std::string_view needle) {
    size_t n = 0;
    for (const Token* t = out.begin(); t != out.end(); t = t->next()) {
      TokenStream one;
      one.append_tree(t);
      if (one.text().find(needle) != std::string::npos) ++n;
    }
    return n;
  }
  static size_t tree_count(const TokenStream& out) { return out.range().tree_count(); }
};

TEST_F(LibTest, InputThatIsNotADeriveInputYieldsOnlyItsCompileError) {
  const char* inputs[] = {"fn f() {}", "struct", "struct S { a: }", "enum E { A(,) }", "struct S<T { }", ""};
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    TokenStream out = derive_error(lex(input));
    // `compile_error! { "..." }` and nothing else: three trees.
    ASSERT_EQ(tree_count(out), 3u) << out.text();
    EXPECT_TRUE(out.begin()[0].is_ident("compile_error"));
    EXPECT_TRUE(out.begin()[1].is_punct('!'));
    EXPECT_EQ(count_trees_with(out, "impl"), 0u);
  }
}

// In golden/lib_union.rs.
TEST_F(LibTest, UnionGetsTheErrorThenBothFallbackImpls) {
  const char* source = "union U<T: Copy> { a: T, b: u8 }";
  testing::Golden("lib_union").expect(source, derive_error(lex(source)));
}

// A body nested past the limit is refused, and the fallback impls still
// follow, with the item's own generics and where clause wherever the item
// writes it, and its #[faultrix(crate = ...)] as a derived item's impls
// have it (through `::faultrix` they would fail where the crate goes by
// another name): the refusal stays the only error. In
// golden/lib_too_deep_body.rs.
TEST_F(LibTest, TooDeepBodyGetsTheErrorThenTheFallbackImpls) {
  std::string deep;
  for (int i = 0; i <= kMaxDepth; ++i) deep += "Option<";
  deep += "u8";
  for (int i = 0; i <= kMaxDepth; ++i) deep += ">";
  struct Case {
    const char* title;
    std::string input;
    bool names_its_root;
  };
  const Case cases[] = {
      {"struct with named fields", "#[error(\"x\")] struct S<T> where T: Copy { f: " + deep + ", t: T }",
       false},
      {"tuple struct", "#[error(\"x\")] struct S<T>(" + deep + ", T) where T: Copy;", false},
      {"enum", "enum E<T: Clone> where T: Copy { #[error(\"x\")] A(" + deep + ", T) }", false},
      {"crate root", "#[faultrix(crate = fx)] #[error(\"x\")] struct S { f: " + deep + " }", true},
  };
  testing::Golden golden("lib_too_deep_body");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TokenStream out = derive_error(lex(c.input));
    golden.expect(c.title, out);
    EXPECT_EQ(count_trees_with(out, "compile_error"), 1u);
    if (c.names_its_root) {
      EXPECT_EQ(std::string(out.text()).find(":: faultrix ::"), std::string::npos);
    }
  }
}

// A valid item gives exactly the impls it calls for, in order, and nothing
// else: no compile error, no fallback body.
// In golden/lib_valid_items.rs.
TEST_F(LibTest, ValidItemsGiveExactlyTheirImpls) {
  const char* const inputs[] = {
      "#[error(\"x\")] struct S;",
      "enum E { #[error(\"a\")] A, #[error(transparent)] B(std::io::Error) }",
      // No message: the error impl alone, with its source.
      "struct NoDisplay { #[source] s: std::io::Error }",
      "#[error(\"x\")] struct W(#[from] std::io::Error);",
  };
  testing::Golden golden("lib_valid_items");
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    TokenStream out = derive_error(lex(input));
    golden.expect(input, out);
    std::string text(out.text());
    EXPECT_EQ(text.find("compile_error"), std::string::npos) << text;
    EXPECT_EQ(text.find("unreachable"), std::string::npos) << text;
  }
}

TEST_F(LibTest, RawTypeNameKeepsItsPrefixInImplHeaders) {
  TokenStream out = derive_error(lex("#[error(\"x\")] struct r#match;"));
  std::string text(out.text());
  EXPECT_NE(text.find("Error for r#match"), std::string::npos) << text;
  EXPECT_NE(text.find("Display for r#match"), std::string::npos) << text;
}

}  // namespace
}  // namespace fx
