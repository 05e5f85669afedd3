// The derive's entry: what comes out for input that does not parse, for a
// union, and for valid items.
#include "derive/lib.h"

#include <string>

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

TEST_F(LibTest, UnionGetsTheErrorThenBothFallbackImpls) {
  TokenStream out = derive_error(lex("union U<T: Copy> { a: T, b: u8 }"));
  std::string text(out.text());
  EXPECT_NE(text.find("\"union as errors are not supported\""), std::string::npos) << text;
  EXPECT_NE(text.find("impl < T : Copy > :: faultrix :: __private21 :: Error for U < T >"), std::string::npos)
      << text;
  EXPECT_NE(text.find(":: core :: fmt :: Display for U < T >"), std::string::npos) << text;
  EXPECT_NE(text.find(":: core :: unreachable ! ()"), std::string::npos) << text;
}

TEST_F(LibTest, ValidItemsGiveImplsWithoutCompileError) {
  const char* inputs[] = {
      "#[error(\"x\")] struct S;",
      "enum E { #[error(\"a\")] A, #[error(transparent)] B(std::io::Error) }",
      "struct NoDisplay { #[source] s: std::io::Error }",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    TokenStream out = derive_error(lex(input));
    EXPECT_EQ(out.text().find("compile_error"), std::string::npos) << out.text();
    EXPECT_GE(count_trees_with(out, "__private21"), 1u);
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
