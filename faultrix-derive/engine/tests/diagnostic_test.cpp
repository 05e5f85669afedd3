// Diagnostics: what source text they cover, and their compile-error form.
#include "syntax/diagnostic.h"

#include <gtest/gtest.h>

#include "syntax/cursor.h"
#include "tests/support/testing.h"
#include "tokens/literal.h"

namespace fx {
namespace {

class DiagnosticTest : public testing::EngineTest {};

// The top-level entries of a stream (a group counts once).
std::vector<const Token*> top_level(const TokenStream& ts) {
  std::vector<const Token*> out;
  for (const Token* p = ts.begin(); p != ts.end(); p = p->next()) out.push_back(p);
  return out;
}

TEST_F(DiagnosticTest, CompileErrorFormIsThreeTreesSpannedStartThenEnd) {
  const TokenStream& ts = lex("first middle last");
  Span start = ts.begin()[0].span;
  Span end = ts.begin()[2].span;
  TokenStream out = to_compile_error(Diagnostic::between(start, end, "bad thing"));

  EXPECT_TOKENS(out, "compile_error! { \"bad thing\" }");
  std::vector<const Token*> trees = top_level(out);
  // No path: `::core` at the user's tokens names the crate root in 2015.
  ASSERT_EQ(trees.size(), 3u);
  EXPECT_TRUE(trees[0]->is_ident("compile_error"));
  EXPECT_TRUE(trees[1]->is_punct('!'));
  EXPECT_EQ(trees[1]->spacing(), Spacing::Alone);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(trees[i]->span, start) << i;
  const Token* body = trees[2];
  ASSERT_TRUE(body->is_group(Delimiter::Brace));
  EXPECT_EQ(body->span, end);
  ASSERT_EQ(body->len, 1u);
  const Token* literal = body->inner_begin();
  ASSERT_TRUE(literal->is_literal());
  EXPECT_EQ(literal->span, end);
  EXPECT_EQ(string_literal_value(*literal), std::optional<std::string>("bad thing"));
  EXPECT_EQ(covered(start, end), "first middle last");
}

TEST_F(DiagnosticTest, AtOneSpanPutsAllTokensThere) {
  const TokenStream& ts = lex("here");
  TokenStream out = to_compile_error(Diagnostic::at(ts.begin()->span, "m"));
  for (const Token* t : top_level(out)) EXPECT_EQ(t->span, ts.begin()->span);
  EXPECT_EQ(out.begin()[3].span, ts.begin()->span);  // the literal inside the braces
}

TEST_F(DiagnosticTest, MessageTextIsEscapedAndRoundTrips) {
  const std::string message = "quote \" backslash \\ newline \n tab \t #[error(\"{}\")]";
  TokenStream out = to_compile_error(Diagnostic::at(Span::call_site(), message));
  const Token* literal = out.begin() + 3;
  ASSERT_TRUE(literal->is_literal());
  EXPECT_EQ(string_literal_value(*literal), std::optional<std::string>(message));
  // The literal text must lex back as one literal (no raw control characters
  // or unbalanced quotes).
  EXPECT_EQ(lex_plain(std::string_view(literal->text)).entry_count(), 1u);
}

TEST_F(DiagnosticTest, OverCoversFirstTokenToLastTree) {
  const TokenStream& ts = lex("#[error(\"x\")] pub field (a, b)");
  Diagnostic d = Diagnostic::over(ts.range(), "m");
  EXPECT_EQ(d.message(), "m");
  EXPECT_EQ(covered(d), "#[error(\"x\")] pub field (a, b)");

  // A sub-range ending in a group covers through its closing delimiter.
  TokenRange tail{ts.begin() + 1, ts.end()};
  EXPECT_EQ(covered(Diagnostic::over(tail, "m")), "[error(\"x\")] pub field (a, b)");
}

TEST_F(DiagnosticTest, OverAnEmptyRangeFallsBackToTheCallSite) {
  const TokenStream& ts = lex("x");
  Diagnostic d = Diagnostic::over(TokenRange{ts.begin(), ts.begin()}, "m");
  EXPECT_TRUE(d.start.is_call_site());
  EXPECT_TRUE(d.end.is_call_site());
}

}  // namespace
}  // namespace fx
