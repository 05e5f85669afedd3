// The cursor: looking through invisible groups, consuming whole trees, and
// the exact phrasing and placement of its "expected ..." errors.
#include "syntax/cursor.h"

#include <gtest/gtest.h>

#include "tests/support/testing.h"

namespace fx {
namespace {

class CursorTest : public testing::EngineTest {
 protected:
  // A cursor inside the first group of `source`, so end of input has a real
  // span (the closing delimiter).
  Cursor inside(std::string_view source) {
    const TokenStream& ts = lex(source);
    return Cursor::inside(ts.begin());
  }
};

TEST_F(CursorTest, IdentPunctAndLiteralAreSeenThroughInvisibleGroups) {
  Cursor c = Cursor::over(lex("«name» «,» «\"lit\"» «'a»"));
  EXPECT_TRUE(c.peek_ident("name"));
  EXPECT_TRUE(c.peek_any_ident());
  EXPECT_EQ(c.next_token()->text, "name");
  EXPECT_TRUE(c.peek_punct(','));
  EXPECT_TRUE(c.expect_punct(',').ok());
  EXPECT_TRUE(c.peek_literal());
  EXPECT_EQ(c.next_token()->text, "\"lit\"");
  EXPECT_TRUE(c.peek_lifetime());
  c.next_token();
  c.next_token();
  EXPECT_TRUE(c.eof());
}

TEST_F(CursorTest, NestedAndEmptyInvisibleGroups) {
  Cursor c = Cursor::over(lex("«« x »» «» «« »» y «»"));
  EXPECT_EQ(c.peek_token(0)->text, "x");
  EXPECT_EQ(c.peek_token(1)->text, "y");
  EXPECT_EQ(c.peek_token(2), nullptr);
  EXPECT_FALSE(c.eof());
  c.next_token();
  c.next_token();
  // Only empty invisible groups are left: that is the end.
  EXPECT_TRUE(c.eof());
  EXPECT_EQ(c.next_token(), nullptr);
}

TEST_F(CursorTest, TreeAndGroupHelpersDoNotLookThroughInvisibleGroups) {
  Cursor c = Cursor::over(lex("«(a)» (b) x"));
  EXPECT_FALSE(c.peek_group(Delimiter::Parenthesis));
  EXPECT_TRUE(c.peek_group(Delimiter::None));
  const Token* group = c.tree();
  ASSERT_TRUE(group->is_group(Delimiter::None));
  EXPECT_EQ(group->next(), c.pos());
  ASSERT_TRUE(c.expect_group(Delimiter::Parenthesis).ok());
  // A delimited group is one token to next_token as well.
  EXPECT_EQ(c.next_token()->text, "x");
}

TEST_F(CursorTest, MultiCharacterOperatorsNeedJointSpacing) {
  EXPECT_TRUE(Cursor::over(lex("::")).peek_puncts("::"));
  EXPECT_FALSE(Cursor::over(lex(": :")).peek_puncts("::"));
  EXPECT_TRUE(Cursor::over(lex("->")).peek_puncts("->"));
  EXPECT_FALSE(Cursor::over(lex(":")).peek_puncts("::"));
  // A single-character peek matches the first character of an operator.
  EXPECT_TRUE(Cursor::over(lex("::")).peek_punct(':'));

  Cursor c = Cursor::over(lex("::x"));
  Result<const Token*> colons = c.expect_puncts("::");
  ASSERT_TRUE(colons.ok());
  EXPECT_TRUE(colons.value()->is_punct(':'));
  EXPECT_TRUE(c.peek_ident("x"));
}

TEST_F(CursorTest, LifetimeIsAJointApostropheThenAnIdentifier) {
  EXPECT_TRUE(Cursor::over(lex("'a")).peek_lifetime());
  EXPECT_TRUE(Cursor::over(lex("'static")).peek_lifetime());
  EXPECT_FALSE(Cursor::over(lex("'a'")).peek_lifetime());  // a char literal
  EXPECT_FALSE(Cursor::over(lex("a")).peek_lifetime());
}

TEST_F(CursorTest, RawIdentifierNeverMatchesPlainText) {
  Cursor c = Cursor::over(lex("r#type"));
  EXPECT_FALSE(c.peek_ident("type"));
  EXPECT_TRUE(c.peek_ident("r#type"));
  EXPECT_TRUE(c.peek_any_ident());
}

struct ExpectCase {
  const char* source;  // the cursor runs inside the first group
  int action;          // 0 ident, 1 `,`, 2 `::`, 3 parentheses, 4 end
  const char* message;
  const char* covered;
};

TEST_F(CursorTest, ExpectErrorsArePhrasedAndPlaced) {
  const ExpectCase cases[] = {
      {"(1)", 0, "expected identifier", "1"},
      {"()", 0, "unexpected end of input, expected identifier", ")"},
      {"(x)", 1, "expected `,`", "x"},
      {"[]", 1, "unexpected end of input, expected `,`", "]"},
      {"(: :)", 2, "expected `::`", ":"},
      {"{}", 2, "unexpected end of input, expected `::`", "}"},
      {"([x])", 3, "expected parentheses", "[x]"},
      {"()", 3, "unexpected end of input, expected parentheses", ")"},
      {"(a b)", 4, "unexpected token", "a"},
      {"(«2»)", 0, "expected identifier", "2"},
  };
  for (const ExpectCase& tc : cases) {
    SCOPED_TRACE(tc.source);
    Cursor c = inside(tc.source);
    Diagnostic d;
    switch (tc.action) {
      case 0: d = c.expect_ident().take_error(); break;
      case 1: d = c.expect_punct(',').take_error(); break;
      case 2: d = c.expect_puncts("::").take_error(); break;
      case 3: d = c.expect_group(Delimiter::Parenthesis).take_error(); break;
      case 4: d = c.expect_end().take_error(); break;
    }
    EXPECT_EQ(d.message(), tc.message);
    EXPECT_EQ(covered(d), tc.covered);
  }
}

TEST_F(CursorTest, ExpectEndAcceptsTrailingEmptyInvisibleGroups) {
  EXPECT_TRUE(inside("(«»)").expect_end().ok());
}

struct LookaheadCase {
  const char* source;
  int expectations;  // how many of: `transparent`, `fmt`, string literal
  const char* message;
  const char* covered;
};

TEST_F(CursorTest, LookaheadListsWhatWasLookedFor) {
  const LookaheadCase cases[] = {
      {"(x)", 1, "expected `transparent`", "x"},
      {"(x)", 2, "expected `transparent` or `fmt`", "x"},
      {"(x)", 3, "expected one of: `transparent`, `fmt`, string literal", "x"},
      {"()", 1, "unexpected end of input, expected `transparent`", ")"},
      {"()", 3, "unexpected end of input, expected one of: `transparent`, `fmt`, string literal", ")"},
      {"(x)", 0, "unexpected token", "x"},
  };
  for (const LookaheadCase& tc : cases) {
    SCOPED_TRACE(::testing::Message() << tc.source << " " << tc.expectations);
    Cursor c = inside(tc.source);
    Lookahead la(c);
    if (tc.expectations >= 1) {
      EXPECT_FALSE(la.peek_ident("transparent", "`transparent`"));
    }
    if (tc.expectations >= 2) {
      EXPECT_FALSE(la.peek_ident("fmt", "`fmt`"));
    }
    if (tc.expectations >= 3) {
      EXPECT_FALSE(la.peek_string_literal());
    }
    Diagnostic d = la.error();
    EXPECT_EQ(d.message(), tc.message);
    EXPECT_EQ(covered(d), tc.covered);
  }
}

TEST_F(CursorTest, LookaheadMatchesAndLooksThroughInvisibleGroups) {
  Cursor c = inside("(«\"msg\"»)");
  Lookahead la(c);
  EXPECT_FALSE(la.peek_ident("transparent", "`transparent`"));
  EXPECT_TRUE(la.peek_string_literal());
  // A byte string and a suffixed string are not string literals.
  EXPECT_FALSE(Lookahead(inside("(b\"x\")")).peek_string_literal());
  EXPECT_FALSE(Lookahead(inside("(\"x\"suffix)")).peek_string_literal());
  EXPECT_TRUE(Lookahead(inside("('a)")).peek_lifetime());
  Lookahead custom(inside("(9)"));
  custom.expect("identifier");
  custom.expect("lifetime");
  EXPECT_EQ(custom.error().message(), "expected identifier or lifetime");
}

TEST_F(CursorTest, UntilNeverEndsInsideATree) {
  const TokenStream& ts = lex("a «b c» d");
  Cursor start = Cursor::over(ts);
  Cursor later = start;
  later.next_token();  // a
  later.next_token();  // b, inside the invisible group
  // The range from outside the group to inside it takes the group whole.
  TokenRange r = start.until(later);
  EXPECT_EQ(r.tree_count(), 2u);
  EXPECT_EQ(r.text(), text_of("a «b c»"));
  // A range that starts inside the group and ends past it is whole trees
  // already.
  Cursor inner = later;
  inner.next_token();  // c
  inner.next_token();  // d
  EXPECT_EQ(later.until(inner).text(), text_of("c d"));
}

TEST_F(CursorTest, SpanAndEndSpan) {
  Cursor c = inside("(x)");
  EXPECT_EQ(covered(c.span()), "x");
  c.next_token();
  EXPECT_EQ(covered(c.span()), ")");
  EXPECT_EQ(c.span(), c.end_span());
}

}  // namespace
}  // namespace fx
