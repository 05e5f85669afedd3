// The expression scanner: where one format argument ends, and which forms
// it refuses.
#include "derive/scan_expr.h"

#include <string>

#include "syntax/cursor.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

class ScanExprTest : public testing::EngineTest {
 protected:
  // Scans `source` from its start; on success `rest` is the text form of
  // what the scan left.
  Status scan(std::string_view source, std::string& rest) {
    const TokenStream& ts = lex(source);
    Cursor c = Cursor::over(ts);
    Status s = scan_expr(c);
    rest = std::string(TokenRange{c.pos(), ts.end()}.text());
    return s;
  }
};

// Each expression is followed by `, next`: the scan must stop exactly in
// front of that comma, whatever commas and braces the expression holds.
TEST_F(ScanExprTest, StopsInFrontOfTheCommaThatEndsTheArgument) {
  const char* exprs[] = {
      // Operands and postfix forms.
      "a::b",
      "x.len()",
      "x.iter().collect::<Vec<_>>()",
      "<T as Trait>::f(1, 2)",
      "Self::new()",
      "crate::m::f",
      "1 as u8",
      "x as Box<dyn Fn() -> u8>",
      "t.0",
      "t.0.1",
      "fut.await?",
      "\"lit\".len()",
      "-1",
      "!a && b",
      "*p",
      "&x",
      "&mut x",
      "&raw const x",
      "&raw",
      "_",
      "r#if",
      "r#match.len()",
      "a + b * c - d / e % f",
      "a << 2 >= b >> 1",
      "a = b",
      "a += 1",
      "x != y",
      "f(a, b)[0]",
      "m!(a, b)",
      "vec![1, 2, 3]",
      "(a, b)",
      "[1, 2]",
      "{ a; b }",
      "#[allow(unused)] x",
      "true || false",
      // A brace group after a path at the top level is a struct literal.
      "S { x: 1, y: 2 }",
      "S { x: 1 }.x",
      // Ranges.
      "..",
      "..x",
      "a..",
      "a..b",
      "a..=b",
      "..=b",
      // Closures.
      "|x| x + 1",
      "|a, b| a + b",
      "|| 1",
      "move |x| x",
      "async move |x| x",
      "static || 1",
      "|x| -> u8 { x }",
      "for<'a> |x: &'a u8| *x",
      // Blocks.
      "async { 1 }",
      "async move { 1 }",
      "const { 1 }",
      "unsafe { f() }",
      "loop { break }",
      "'a: loop { break 'a 1 }",
      // Control flow.
      "break",
      "break 'a",
      "continue",
      "continue 'a",
      "return",
      "return x + 1",
      "yield 1",
      "if a { b } else if c { d } else { e }",
      "if let Some(x) = y { x } else { 0 }",
      "if a == S { b }",
      "match x { _ => 1 }",
      "match x.y() { A => 1, B => 2 }",
      "while a < b { }",
      "while let Some(x) = it.next() { }",
      "for x in xs { }",
      "for (a, b) in map.iter() { }",
      "for &mut ref x @ 1 ..= 3 | x in xs { }",
      "loop {} + 1",
      // Headers nested in headers.
      "if if a { b } else { c } { d } else { e }",
      "match match x { _ => y } { _ => z }",
      "if match x { _ => true } { 1 } else { 2 }",
      "while if a { b } else { c } { }",
      "for x in if c { a } else { b } { }",
      "if for x in xs { } { }",
      // Macro fragments arrive as invisible groups: each is one operand.
      "«a + b» * 2",
      "if «c» { 1 } else { 2 }",
      "loop «{ 1 }»",
  };
  for (const char* expr : exprs) {
    SCOPED_TRACE(expr);
    std::string rest;
    Status s = scan(std::string(expr) + ", next", rest);
    ASSERT_TRUE(s.ok()) << s.error().message();
    EXPECT_EQ(rest, text_of(", next"));
  }
}

TEST_F(ScanExprTest, FinishesAtTheEndOfTheTokens) {
  for (const char* expr : {"a", "a..", "if a { b }", "x?", "|x| x", "break", "continue", "return"}) {
    SCOPED_TRACE(expr);
    std::string rest;
    Status s = scan(expr, rest);
    ASSERT_TRUE(s.ok()) << s.error().message();
    EXPECT_EQ(rest, "");
  }
}

TEST_F(ScanExprTest, RefusesFormsWithoutARule) {
  struct Row {
    const char* expr;
    // Source text the "unsupported expression" error covers; empty for an
    // error at the end of the tokens. Null when the parser's own error is
    // expected instead.
    const char* covered;
  };
  const Row rows[] = {
      {"a; b", ";"},
      {"a b", "b"},
      {"x.", ""},
      {"loop x", "x"},
      {"async x", "x"},
      {"const x", "x"},
      {"'a x", "x"},
      // A closure with a return type needs a block body.
      {"|x| -> u8 x", "x"},
      // A header that reaches the end of the argument before its body.
      {"if a", ""},
      {"if a, b", ","},
      {"match x", ""},
      {"while a, b", ","},
      {"for x in xs", ""},
      {"if a { b } else", ""},
      {"if a { b } else c", "c"},
      // The parser rejects what a required path or type would be.
      {"", nullptr},
      {", a", nullptr},
      {"x as", nullptr},
      {"x.f::<", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.expr);
    std::string rest;
    Status s = scan(r.expr, rest);
    ASSERT_FALSE(s.ok());
    if (r.covered != nullptr) {
      EXPECT_EQ(s.error().message(), "unsupported expression");
      EXPECT_EQ(covered(s.error()), r.covered);
    } else {
      EXPECT_NE(s.error().message(), "unsupported expression");
    }
  }
}

}  // namespace
}  // namespace fx
