// The derive's entry: what comes out for input that does not parse, for a
// union, and for valid items.
#include "derive/lib.h"

#include <string>
#include <vector>

#include "syntax/parse.h"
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

// A body nested past the limit is refused, and the fallback impls still
// follow, with the item's own generics and where clause wherever the item
// writes it: the refusal stays the only error.
TEST_F(LibTest, TooDeepBodyGetsTheErrorThenTheFallbackImpls) {
  std::string deep;
  for (int i = 0; i <= kMaxDepth; ++i) deep += "Option<";
  deep += "u8";
  for (int i = 0; i <= kMaxDepth; ++i) deep += ">";
  struct Case {
    std::string input;
    const char* display_impl;  // up to the body
  };
  const Case cases[] = {
      {"#[error(\"x\")] struct S<T> where T: Copy { f: " + deep + ", t: T }",
       "impl < T > :: core :: fmt :: Display for S < T > where T : Copy {"},
      {"#[error(\"x\")] struct S<T>(" + deep + ", T) where T: Copy;",
       "impl < T > :: core :: fmt :: Display for S < T > where T : Copy {"},
      {"enum E<T: Clone> where T: Copy { #[error(\"x\")] A(" + deep + ", T) }",
       "impl < T : Clone > :: core :: fmt :: Display for E < T > where T : Copy {"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 40));
    TokenStream out = derive_error(lex(c.input));
    std::string text(out.text());
    ASSERT_TRUE(out.begin()->is_ident("compile_error")) << text.substr(0, 200);
    EXPECT_EQ(count_trees_with(out, "compile_error"), 1u);
    EXPECT_NE(text.find(std::string("\"") + kTooDeepMessage + "\""), std::string::npos);
    EXPECT_NE(text.find(c.display_impl), std::string::npos) << text.substr(text.size() - 600);
    EXPECT_NE(text.find("for < 'workaround >"), std::string::npos) << text.substr(text.size() - 600);
  }
}

// The fallback impls after a refused body name the runtime through the
// item's #[faultrix(crate = ...)], as a derived item's impls do: through
// `::faultrix` they would fail where the crate goes by another name.
TEST_F(LibTest, TooDeepBodyFallbackImplsNameTheItemsCrateRoot) {
  std::string deep;
  for (int i = 0; i <= kMaxDepth; ++i) deep += "Option<";
  deep += "u8";
  for (int i = 0; i <= kMaxDepth; ++i) deep += ">";
  TokenStream out = derive_error(lex("#[faultrix(crate = fx)] #[error(\"x\")] struct S { f: " + deep + " }"));
  std::string text(out.text());
  EXPECT_EQ(count_trees_with(out, "compile_error"), 1u);
  EXPECT_NE(text.find(std::string("\"") + kTooDeepMessage + "\""), std::string::npos);
  EXPECT_NE(text.find("impl fx :: __private21 :: Error for S"), std::string::npos) << text;
  EXPECT_EQ(text.find(":: faultrix ::"), std::string::npos) << text;
}

// A valid item gives exactly the impls it calls for, in order, and nothing
// else: no compile error, no fallback body.
TEST_F(LibTest, ValidItemsGiveExactlyTheirImpls) {
  struct Case {
    const char* input;
    std::vector<const char*> impls;  // each top-level impl up to its body, in order
    bool has_source;
  };
  const Case cases[] = {
      {"#[error(\"x\")] struct S;",
       {"#[allow(unused_qualifications)] #[automatically_derived] impl ::faultrix::__private21::Error for S",
        "#[allow(unused_qualifications)] #[automatically_derived] impl ::core::fmt::Display for S"},
       false},
      {"enum E { #[error(\"a\")] A, #[error(transparent)] B(std::io::Error) }",
       {"#[allow(unused_qualifications)] #[automatically_derived] impl ::faultrix::__private21::Error for E",
        "#[allow(unused_qualifications)] #[automatically_derived] impl ::core::fmt::Display for E"},
       true},
      // No message: the error impl alone, with its source.
      {"struct NoDisplay { #[source] s: std::io::Error }",
       {"#[allow(unused_qualifications)] #[automatically_derived] impl ::faultrix::__private21::Error for "
        "NoDisplay"},
       true},
      {"#[error(\"x\")] struct W(#[from] std::io::Error);",
       {"#[allow(unused_qualifications)] #[automatically_derived] impl ::faultrix::__private21::Error for W",
        "#[allow(unused_qualifications)] #[automatically_derived] impl ::core::fmt::Display for W",
        "#[allow(deprecated, unused_qualifications,)] #[automatically_derived] impl "
        "::core::convert::From<std::io::Error> for W"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TokenStream out = derive_error(lex(c.input));
    std::string text(out.text());
    EXPECT_EQ(text.find("compile_error"), std::string::npos) << text;
    EXPECT_EQ(text.find("unreachable"), std::string::npos) << text;
    // Each impl is its attributes and the header up to its body: count them
    // by `impl` keywords at the top level.
    size_t impls = 0;
    for (const Token* t = out.begin(); t != out.end(); t = t->next()) impls += t->is_ident("impl");
    EXPECT_EQ(impls, c.impls.size()) << text;
    size_t at = 0;
    for (const char* impl : c.impls) {
      std::string expected = text_of(impl);
      size_t found = text.find(expected, at);
      EXPECT_NE(found, std::string::npos) << impl << "\nin: " << text;
      if (found == std::string::npos) continue;
      at = found + expected.size();
      EXPECT_EQ(text.compare(at, 2, " {"), 0) << "the body follows the header: " << impl;
    }
    EXPECT_EQ(method(out, "source").empty(), !c.has_source);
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
