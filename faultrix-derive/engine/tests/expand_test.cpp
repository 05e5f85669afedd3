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

// How many times `needle` occurs in `haystack`.
size_t occurrences(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// Every path to the runtime starts at the item's root, in every kind of
// generated code and in the fallback; `::faultrix` without one, and when
// the root itself is refused.
TEST_F(ExpandTest, RuntimePathsStartAtTheCrateRoot) {
  const char* every_path = R"(
    #[error("{a} {b:p}")]
    struct S<T> {
      a: u8,
      b: *const u8,
      #[source] source: T,
      #[backtrace] trace: Option<Bt>
    })";
  const char* every_variant = R"(
    enum E<T> {
      #[error(transparent)] A(T),
      #[error("b")] B(#[from] Io, Backtrace),
      #[error("c")] C { #[source] #[backtrace] s: T },
      #[error("d")] D { #[from] s: Io, #[backtrace] t: Option<Bt> }
    })";
  std::string with_root = std::string("#[faultrix(crate = fx::inner)] ");
  std::string with_string_root = std::string("#[faultrix(crate = \"::fx\")] ");
  std::string refused_root = std::string("#[faultrix(crate = fx::<T>)] ");
  const std::string items[][2] = {
      {with_root + every_path, "fx :: inner ::"},
      {with_root + every_variant, "fx :: inner ::"},
      {with_string_root + every_variant, ":: fx ::"},
      {every_path, ":: faultrix ::"},
      // The fallback, after a model error and after a refused root.
      {with_root + "#[error] struct S;", "fx :: inner ::"},
      {with_root + "enum E { #[error(\"a\")] A(#[faultrix] u8) }", "fx :: inner ::"},
      {refused_root + "#[error(\"a\")] struct S;", ":: faultrix ::"},
  };
  for (const auto& c : items) {
    SCOPED_TRACE(c[0]);
    std::string out = text(derive(parse(c[0])));
    size_t paths = occurrences(out, "__private21");
    EXPECT_GT(paths, 0u);
    EXPECT_EQ(occurrences(out, c[1] + std::string(" __private21")), paths) << out;
    if (c[1] != std::string(":: faultrix ::")) {
      EXPECT_EQ(out.find("faultrix ::"), std::string::npos) << out;
    }
  }
}

// The root is the call's: it does not outlive the derive that names it.
TEST_F(ExpandTest, CrateRootEndsWithItsCall) {
  TokenStream named = derive(parse("#[faultrix(crate = fx)] #[error(\"a\")] struct S;"));
  TokenStream plain = derive(parse("#[error(\"a\")] struct S;"));
  EXPECT_NE(text(named).find("fx :: __private21"), std::string::npos);
  EXPECT_NE(text(plain).find(":: faultrix :: __private21"), std::string::npos);
  EXPECT_EQ(text(crate_root()), ":: faultrix");
}

}  // namespace
}  // namespace fx
