// The expansion driver: which path an item takes, and the small pieces the
// generators share.
#include "derive/expand.h"

#include <memory>
#include <vector>

#include "syntax/parse.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

class ExpandTest : public testing::EngineTest {
 protected:
  static bool has_compile_error(const TokenStream& out) {
    return out.text().find("compile_error") != std::string::npos;
  }
};

TEST_F(ExpandTest, ModelAndValidationErrorsTakeTheFallback) {
  struct Case {
    const char* item;
    const char* message;
  };
  const Case cases[] = {
      {"#[error(\"a\")] #[error(\"b\")] struct S;", "only one #[error(...)] attribute is allowed"},
      {"#[error(transparent)] struct S(A, B);", "#[error(transparent)] requires exactly one field"},
      // The first error in model-building order wins over a validation error.
      {"#[source] enum E { A(#[source] #[source] X) }", "duplicate #[source] attribute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const tree::DeriveInput& item = parse(c.item);
    Result<TokenStream> expanded = try_expand(item);
    ASSERT_FALSE(expanded.ok());
    EXPECT_EQ(expanded.error().message(), c.message);
    TokenStream out = derive(item);
    EXPECT_EQ(std::string(out.text()).rfind(text_of("compile_error!"), 0), 0u);
    EXPECT_NE(out.text().find(text_of("::core::unreachable!()")), std::string::npos);
  }
}

TEST_F(ExpandTest, CallSiteIdentKeepsTextAndLocation) {
  const TokenStream& tokens = lex("r#Match Plain");
  for (const Token* t = tokens.begin(); t != tokens.end(); ++t) {
    SCOPED_TRACE(t->text);
    TokenStream out = call_site_ident(*t);
    ASSERT_EQ(out.entry_count(), 1u);
    const Token& ident = *out.begin();
    EXPECT_TRUE(ident.is_ident(t->text));
    EXPECT_EQ(covered(ident.span), t->text);
    const Context::SpanEntry& entry = ctx().entry(ident.span);
    EXPECT_EQ(entry.kind, Context::SpanEntry::Kind::Resolved);
    EXPECT_EQ(entry.a, t->span.id);
    EXPECT_EQ(entry.b, Span::call_site().id);
  }
}

TEST_F(ExpandTest, PrivateTokenIsOneCallSiteIdentifier) {
  TokenStream out;
  out.ident("x", lex("y").begin()->span);
  private_token(out);
  ASSERT_EQ(out.entry_count(), 2u);
  EXPECT_TRUE(out.begin()[1].is_ident("__private21"));
  EXPECT_TRUE(out.begin()[1].span.is_call_site());
}

}  // namespace
}  // namespace fx
