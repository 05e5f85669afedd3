// The lexer: the token shapes rustc hands a derive, literal forms, comments,
// spans over the source, and errors for bad input.
#include "host/lexer.h"

#include <string>

#include "tests/support/testing.h"
#include "tokens/context.h"

namespace fx {
namespace {

// A shape dump that shows what text form hides: kinds, spacing and
// delimiters. Ident `i:x`, literal `l:x`, punct `p:x` (joint `p:x+`),
// groups with their delimiters, invisible ones as « ».
std::string shape(const Token* begin, const Token* end) {
  std::string out;
  // next() steps from a group to the tree after its closing delimiter, so this loop sees one
  // nesting level and the recursion below handles the contents.
  for (const Token* p = begin; p < end; p = p->next()) {
    // The separator depends on this level's own output. Each recursive call starts with an empty
    // string, so no space follows an opening delimiter: `(a [b])` dumps as `(i:a [i:b])`.
    if (!out.empty()) out += ' ';
    switch (p->kind) {
      case TokenKind::Ident: out += "i:" + std::string(p->text); break;
      case TokenKind::Literal: out += "l:" + std::string(p->text); break;
      // A colon punct therefore reads `p::`, and a joint one `p::+`, which makes `::a` dump as
      // `p::+ p:: i:a`.
      case TokenKind::Punct: out += "p:" + std::string(p->text) + (p->joint() ? "+" : ""); break;
      case TokenKind::Group: {
        // A group's flag indexes both tables, so their order has to follow the delimiter
        // numbering: 0 parenthesis, 1 brace, 2 bracket, 3 invisible. Reordering one table alone
        // would print mismatched pairs.
        static const char* kOpen[] = {"(", "{", "[", "«"};
        static const char* kClose[] = {")", "}", "]", "»"};
        out += kOpen[p->flag];
        out += shape(p->inner_begin(), p->inner_end());
        out += kClose[p->flag];
        break;
      }
    }
  }
  return out;
}
std::string shape(const TokenStream& ts) { return shape(ts.begin(), ts.end()); }

class LexerTest : public testing::EngineTest {
 protected:
  // Lexes expecting failure; returns the error.
  LexError lex_error(std::string_view source) {
    TokenStream out;
    LexError error;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void and this one returns the error.
    EXPECT_FALSE(fx::lex(source, out, error)) << source;
    // A failed lex must leave nothing behind, even when tokens came before the error, as the `a`
    // does in `a )`.
    EXPECT_TRUE(out.empty());
    return error;
  }
};

struct ShapeCase {
  const char* source;
  const char* shape;
};

TEST_F(LexerTest, TokenShapes) {
  const ShapeCase cases[] = {
      {"struct S;", "i:struct i:S p:;"},
      {"'a", "p:'+ i:a"},
      {"&'a T", "p:& p:'+ i:a i:T"},
      {"'static", "p:'+ i:static"},
      {"'_", "p:'+ i:_"},
      {"'r#a", "p:'+ i:r#a"},
      {"-1i8", "p:- l:1i8"},
      {"::a", "p::+ p:: i:a"},
      {"=>", "p:=+ p:>"},
      {"a<<=b", "i:a p:<+ p:<+ p:= i:b"},
      {"(Vec<u8>)", "(i:Vec p:< i:u8 p:>)"},
      {"r#type r#match", "i:r#type i:r#match"},
      {"café Δx 名前", "i:café i:Δx i:名前"},
      {"_ _a a_1", "i:_ i:_a i:a_1"},
      {"#x", "p:# i:x"},
      {"##", "p:#+ p:#"},
      {"$t", "p:$ i:t"},
      {"a.b", "i:a p:. i:b"},
      {"+/* c */+", "p:+ p:+"},
      {"+// c\n+", "p:+ p:+"},
      {"a /* x /* nested */ y */ b", "i:a i:b"},
      {"/**/ a /***/ b", "i:a i:b"},
      {"//// not doc\na", "i:a"},
      {"(a [b] {c})", "(i:a [i:b] {i:c})"},
      {"a\r\n\tb\u2028c\u0085d", "i:a i:b i:c i:d"},
      {"«Vec<u8>»", "«i:Vec p:< i:u8 p:>»"},
      {"«»", "«»"},
      {"#[error(«\"x\"»)]", "p:# [i:error («l:\"x\"»)]"},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(shape(lex(c.source)), c.shape);
  }
}

TEST_F(LexerTest, NumberLiterals) {
  // What follows a dot decides whether the number takes it: `1.` keeps it at the end of input or
  // before a space, but `1..2` and `1.max(2)` leave it as a punct. A second dot ends the literal,
  // so `1.0.1` is `1.0`, `.`, `1`, and `x.0.1` yields the single literal `0.1`. In `0x1e5` the `e`
  // is a hex digit, not an exponent.
  const ShapeCase cases[] = {
      {"0 123 1_000", "l:0 l:123 l:1_000"},
      {"0x1F 0o17 0b1010 0xffu8 0x1e5", "l:0x1F l:0o17 l:0b1010 l:0xffu8 l:0x1e5"},
      {"1u8 2i64 3usize 4_u32", "l:1u8 l:2i64 l:3usize l:4_u32"},
      {"1.0 2.5f64 1e5 1E-5 2.5e+10f32 1f32 1_0.0_1",
       "l:1.0 l:2.5f64 l:1e5 l:1E-5 l:2.5e+10f32 l:1f32 l:1_0.0_1"},
      {"1.", "l:1."},
      {"1. ", "l:1."},
      {"1..2", "l:1 p:.+ p:. l:2"},
      {"1..=2", "l:1 p:.+ p:.+ p:= l:2"},
      {"1.max(2)", "l:1 p:. i:max (l:2)"},
      {"x.0.1", "i:x p:. l:0.1"},
      {"x.0", "i:x p:. l:0"},
      {"1.0.1", "l:1.0 p:. l:1"},
      {"0b1e3", "l:0b1e3"},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(shape(lex(c.source)), c.shape);
  }
}

TEST_F(LexerTest, StringAndCharLiterals) {
  // Literals keep their source text, with prefix, escapes and suffix untouched. A raw string ends
  // only at a quote followed by as many `#` as opened it, so `"#` inside `r##"x"#y"##` is content.
  // Prefix letters with no quote after them are plain identifiers.
  const ShapeCase cases[] = {
      {R"("a\n\"b\"\\ \x41 \u{1F600} \0 \'")", R"(l:"a\n\"b\"\\ \x41 \u{1F600} \0 \'")"},
      {"\"multi\nline \\\n  continued\"", "l:\"multi\nline \\\n  continued\""},
      {R"(r"raw \n" r#"a "quoted" b"# r##"x"#y"##)", R"(l:r"raw \n" l:r#"a "quoted" b"# l:r##"x"#y"##)"},
      {R"(b"bytes\xff" br"raw" br#"x"#)", R"(l:b"bytes\xff" l:br"raw" l:br#"x"#)"},
      {R"(c"cstr" cr"raw" cr#"x"#)", R"(l:c"cstr" l:cr"raw" l:cr#"x"#)"},
      {R"('a' '\'' '\\' '\n' '\u{10FFFF}' 'é' '"')",
       R"(l:'a' l:'\'' l:'\\' l:'\n' l:'\u{10FFFF}' l:'é' l:'"')"},
      {R"(b'a' b'\'' b'\xff')", R"(l:b'a' l:b'\'' l:b'\xff')"},
      {R"("suffixed"x 'c'y)", R"(l:"suffixed"x l:'c'y)"},
      {"b c r br", "i:b i:c i:r i:br"},
      {"\"é ✓\"", "l:\"é ✓\""},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(shape(lex(c.source)), c.shape);
  }
}

TEST_F(LexerTest, DocComments) {
  const ShapeCase cases[] = {
      {"/// text", R"(p:# [i:doc p:= l:" text"])"},
      {"/// a \"b\" \\ c", R"(p:# [i:doc p:= l:" a \"b\" \\ c"])"},
      {"///", R"(p:# [i:doc p:= l:""])"},
      {"//! inner", R"(p:# p:! [i:doc p:= l:" inner"])"},
      {"/** block */", R"(p:# [i:doc p:= l:" block "])"},
      {"/*! inner\n  block */", R"(p:# p:! [i:doc p:= l:" inner\n  block "])"},
      {"/** a /* nested */ b */", R"(p:# [i:doc p:= l:" a /* nested */ b "])"},
      {"/// crlf\r\nx", R"(p:# [i:doc p:= l:" crlf"] i:x)"},
      {"/// tab\there", R"(p:# [i:doc p:= l:" tab\there"])"},
      {"/// bell\x07 é", R"(p:# [i:doc p:= l:" bell\u{7} é"])"},
      {"///a\n///b", R"(p:# [i:doc p:= l:"a"] p:# [i:doc p:= l:"b"])"},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(shape(lex(c.source)), c.shape);
  }
}

TEST_F(LexerTest, SpansCoverTheirBytes) {
  const TokenStream& ts = lex("fn f<'a>(x: &'a str) -> \"s\" { 1.5 }");
  std::string got;
  // entries() is flat: a group's own entry comes first and its contents follow, so the group's
  // whole text appears before the tokens inside it.
  for (const Token& t : ts.entries()) {
    got += "[" + covered(t.span) + "]";
    if (t.is_group()) got += "<" + covered(t.span_open) + covered(t.span_close) + ">";
  }
  EXPECT_EQ(got, "[fn][f][<]['][a][>][(x: &'a str)]<()>[x][:][&]['][a][str][-][>][\"s\"][{ 1.5 }]<{}>[1.5]");

  const TokenStream& inv = lex("a «b c» d");
  EXPECT_EQ(covered(inv.entries()[1].span), "«b c»");
  EXPECT_EQ(covered(inv.entries()[1].span_open), "«");
}

TEST_F(LexerTest, DocCommentTokensAllCarryTheCommentSpan) {
  const TokenStream& ts = lex("x //! inner doc\ny");
  // The eight are `x`, then `#`, `!`, the bracket group, `doc`, `=` and the text literal, then
  // `y`. Indices 1 to 6 thus come from the comment, and index 3 is the group.
  ASSERT_EQ(ts.entry_count(), 8u);
  for (size_t i = 1; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(covered(ts.entries()[i].span), "//! inner doc");
  }
  EXPECT_EQ(covered(ts.entries()[3].span_open), "//! inner doc");
  EXPECT_EQ(covered(ts.entries()[7].span), "y");
}

TEST_F(LexerTest, WithoutSpansEveryTokenTakesTheGivenSpan) {
  TokenStream out;
  LexError error;
  Span given = ctx().range_span(0, 0);
  // The source includes a group and a doc comment so that delimiter spans and tokens made from a
  // comment are checked against the given span too.
  ASSERT_TRUE(fx::lex("a (b) /// d", out, error, /*record_spans=*/false, given));
  for (const Token& t : out.entries()) {
    EXPECT_EQ(t.span, given);
    if (t.is_group()) {
      EXPECT_EQ(t.span_open, given);
      EXPECT_EQ(t.span_close, given);
    }
  }
}

TEST_F(LexerTest, Errors) {
  struct Case {
    const char* source;
    const char* message;
    // Counted in bytes, not characters: `«` takes two, so the `)` in `x «a)` is at 5. An
    // unterminated literal or unclosed group is reported where it opens, a bad escape at its
    // backslash, and a bad digit at the digit itself, which is 4 in `0b102`.
    uint32_t offset;
  } cases[] = {
      {"a )", "unexpected closing delimiter: `)`", 2},
      {"(]", "mismatched closing delimiter: `]`", 1},
      {"x «a)", "mismatched closing delimiter: `)`", 5},
      {"a »", "unexpected closing delimiter: `»`", 2},
      {"{ (a)", "this file contains an unclosed delimiter", 0},
      {"\"abc", "unterminated double quote string", 0},
      {"x b\"abc", "unterminated double quote byte string", 2},
      {"r#\"abc\"", "unterminated raw string", 0},
      {"r# x", "found invalid character; only `#` is allowed in raw string delimitation", 2},
      {"'ab'", "character literal may only contain one codepoint", 0},
      {"'", "unterminated character literal", 0},
      {"''", "empty character literal", 0},
      {"'1a", "lifetimes cannot start with a number", 0},
      {"/* open /* nested */", "unterminated block comment", 0},
      {"x /** open", "unterminated block doc-comment", 2},
      {"/// a\rb", "bare CR not allowed in doc-comment", 5},
      {"\"\\q\"", "unknown character escape: `q`", 1},
      {"\"\\u{110000}\"", "invalid unicode character escape", 1},
      {"\"\\u{D800}\"", "invalid unicode character escape", 1},
      {"\"\\x80\"", "out of range hex escape", 1},
      {"b\"\\u{41}\"", "unicode escape in byte string", 2},
      {"b\"é\"", "non-ASCII character in byte string literal", 2},
      {"c\"a\\0\"", "null characters in C string literals are not supported", 3},
      {"0x", "no valid digits found for number", 0},
      {"0b102", "invalid digit for a base 2 literal", 4},
      {"1e", "expected at least one digit in exponent", 1},
      {"r#self", "`self` cannot be a raw identifier", 0},
      {"foo\"bar\"", "prefix `foo` is unknown", 0},
      {"a \\ b", "unknown start of token: \\", 2},
      {"a ` b", "unknown start of token: `", 2},
      {"a \x01", "unknown start of token: U+0001", 2},
      {"😀", "unknown start of token: U+1F600", 0},
      {"a \xff b", "source text is not valid UTF-8", 2},
      {"\"a\rb\"", "bare CR not allowed in string, use \\r instead", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    LexError e = lex_error(c.source);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.offset, c.offset);
  }
}

TEST_F(LexerTest, DeepNestingDoesNotRecurse) {
  // Deep enough that one stack frame per level would be likely to overflow the stack. The shape()
  // helper recurses, so this test checks counts and text size instead.
  std::string deep(200000, '(');
  deep += std::string(200000, ')');
  const TokenStream& ts = lex(deep);
  ASSERT_EQ(ts.entry_count(), 200000u);
  // A group's len counts all entries nested inside it, not just its direct children: the outermost
  // pair holds the other 199999.
  EXPECT_EQ(ts.entries()[0].len, 199999u);
  // "( ( ... () ... ) )": the innermost pair, then "( " and " )" per level.
  EXPECT_EQ(ts.text().size(), 2u + 4u * 199999u);
}

// A plain TEST rather than the LexerTest fixture, so that the first calls run with no context
// installed.
TEST(LexerNoContextTest, TokensLiveInTheInstalledContext) {
  TokenStream out;
  LexError error;
  // Tokens are kept in the context's arena: without one, lexing is a
  // programming error, with or without spans.
  EXPECT_THROW(lex("a + b", out, error, /*record_spans=*/false), InternalError);
  EXPECT_THROW(lex("a", out, error, /*record_spans=*/true), InternalError);
  Context ctx;
  // Declared after the context it installs, so it is destroyed first and the context outlives its
  // installation.
  ContextScope scope(ctx);
  ASSERT_TRUE(lex("a + b", out, error, /*record_spans=*/false));
  EXPECT_EQ(out.text(), "a + b");
  // A context is installed by now, so this throw comes from the unclosed parenthesis: lex_or_throw
  // turns a lexing error into an InternalError instead of returning false.
  EXPECT_THROW(lex_or_throw("(", false), InternalError);
}

}  // namespace
}  // namespace fx
