// Token streams: builders, copying, group bookkeeping, the text form that
// every token comparison goes through, and the per-call context.
#include "tokens/token.h"

#include <stdexcept>
#include <string>

#include "tests/support/testing.h"
#include "tokens/context.h"
#include "tokens/span.h"

namespace fx {
namespace {

class TokenTest : public testing::EngineTest {};

TEST_F(TokenTest, TextFormOfLexedSource) {
  struct Case {
    const char* source;
    const char* text;
  } cases[] = {
      {"::core::fmt::Debug", ":: core :: fmt :: Debug"},
      {"Vec<u8>", "Vec < u8 >"},
      {"'a", "'a"},
      {"&'a str", "& 'a str"},
      {"=>", "=>"},
      {"a => b", "a => b"},
      {"x += 1", "x += 1"},
      {"f(a, b)", "f ( a , b )"},
      {"f()", "f ()"},
      {"{ }", "{}"},
      {"[1; 2]", "[ 1 ; 2 ]"},
      {"#[doc = \"x\"]", "# [ doc = \"x\" ]"},
      {"#![allow(x)]", "#! [ allow ( x ) ]"},
      {"a..=b", "a ..= b"},
      {"-1i8", "- 1i8"},
      {"r#type", "r#type"},
      {"x.0.1", "x . 0.1"},
      {"<T as Trait>::X", "< T as Trait >:: X"},
      {"<T as Trait> ::X", "< T as Trait > :: X"},
      {"Option<Vec<T>>", "Option < Vec < T >>"},
      {"«Vec<u8>»", "Vec < u8 >"},
      {"a «b c» d", "a b c d"},
      {"a «» b", "a b"},
      {"(«x»)", "( x )"},
      {"(«»)", "()"},
      {"[«» «»]", "[]"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(lex(c.source).text(), c.text);
  }
}

// A joint punct at the end of a group, or just before a group, must not glue
// to what follows: substituted types arrive with a joint trailing `>`.
TEST_F(TokenTest, TrailingSpacingNeverShows) {
  TokenStream inner;
  inner.ident("u8");
  inner.punct('>', Spacing::Joint);
  TokenStream joint_end;
  joint_end.group(Delimiter::None, inner);
  joint_end.punct('>', Spacing::Alone);

  TokenStream inner_alone;
  inner_alone.ident("u8");
  inner_alone.punct('>', Spacing::Alone);
  TokenStream alone_end;
  alone_end.group(Delimiter::None, inner_alone);
  alone_end.punct('>', Spacing::Alone);

  EXPECT_EQ(joint_end.text(), "u8 > >");
  EXPECT_EQ(joint_end.text(), alone_end.text());

  TokenStream paren;
  size_t h = paren.open_group(Delimiter::Parenthesis);
  paren.punct(',', Spacing::Joint);
  paren.close_group(h);
  EXPECT_EQ(paren.text(), "( , )");

  // A joint punct before a group is followed by a space.
  TokenStream before_group;
  before_group.punct('#', Spacing::Joint);
  before_group.group(Delimiter::Bracket, TokenStream());
  EXPECT_EQ(before_group.text(), "# []");
}

TEST_F(TokenTest, BuildersMatchLexedText) {
  TokenStream ts;
  ts.puncts("::");
  ts.ident("core");
  ts.puncts("::");
  ts.ident("fmt");
  TokenStream args;
  args.literal("\"{}\"");
  args.punct(',', Spacing::Alone);
  args.ident("x");
  ts.group(Delimiter::Parenthesis, args);
  EXPECT_TOKENS(ts, "::core::fmt(\"{}\", x)");
  ASSERT_EQ(ts.entry_count(), 10u);
  EXPECT_TRUE(ts.entries()[0].joint());
  EXPECT_FALSE(ts.entries()[1].joint());
  EXPECT_EQ(ts.entries()[6].len, 3u);
}

TEST_F(TokenTest, BuiltTextOutlivesTemporaries) {
  TokenStream ts;
  {
    std::string name = "__field_" + std::string(40, 'x');
    ts.ident(name);
    std::string lit = "\"" + std::string(30, 'y') + "\"";
    ts.literal(lit);
  }
  // The strings above are gone; the tokens still read their text.
  std::string churn(200, 'z');
  EXPECT_EQ(ts.entries()[0].text, "__field_" + std::string(40, 'x'));
  EXPECT_EQ(ts.entries()[1].text, "\"" + std::string(30, 'y') + "\"");
}

TEST_F(TokenTest, NestedGroupsAndCopies) {
  const TokenStream& src = lex("a (b [c] d) e");
  ASSERT_EQ(src.entry_count(), 7u);
  const Token* group = src.begin() + 1;
  ASSERT_TRUE(group->is_group(Delimiter::Parenthesis));
  EXPECT_EQ(group->len, 4u);
  EXPECT_TRUE(group->next()->is_ident("e"));

  TokenStream copy;
  copy.append_tree(group);
  EXPECT_EQ(copy.text(), "( b [ c ] d )");

  TokenRange range{src.begin(), src.end()};
  EXPECT_EQ(range.tree_count(), 3u);
  EXPECT_EQ(covered(range.first_span()), "a");
  EXPECT_EQ(covered(range.last_span()), "e");
  TokenRange groups{src.begin() + 1, src.begin() + 6};
  EXPECT_EQ(groups.tree_count(), 1u);
  EXPECT_EQ(covered(groups.last_span()), "(b [c] d)");
  EXPECT_EQ(TokenRange{}.first_span(), Span::call_site());

  // Appending a stream (or a range of it) to itself doubles it.
  TokenStream twice = lex_plain("x (y)");
  twice.append(twice);
  EXPECT_TOKENS(twice, "x (y) x (y)");
  twice.append(TokenRange{twice.begin(), twice.begin() + 1});
  EXPECT_TOKENS(twice, "x (y) x (y) x");
}

TEST_F(TokenTest, BadGroupHandlesThrow) {
  TokenStream ts;
  ts.ident("a");
  EXPECT_THROW(ts.close_group(0), InternalError);
  EXPECT_THROW(ts.close_group(7), InternalError);
  EXPECT_THROW(ts.punct('\xC3', Spacing::Alone), InternalError);

  // A group whose length runs past the stream is refused, not read past.
  Token g;
  g.kind = TokenKind::Group;
  g.len = 5;
  TokenStream broken;
  broken.push_entry(g);
  EXPECT_THROW(broken.text(), InternalError);
}

TEST(ContextTest, SpanTableAndRecipes) {
  Context ctx(/*host_spans=*/3, /*can_join=*/false);
  ContextScope scope(ctx);
  EXPECT_EQ(ctx.span_count(), 4u);
  EXPECT_EQ(ctx.entry(Span{0}).kind, Context::SpanEntry::Kind::CallSite);
  EXPECT_EQ(ctx.entry(Span{3}).kind, Context::SpanEntry::Kind::Host);

  ctx.set_source("hello world");
  Span hello = ctx.range_span(0, 5);
  Span world = ctx.range_span(6, 11);
  EXPECT_EQ(hello.id, 4u);
  Span resolved = resolved_at(world, Span{2});
  EXPECT_EQ(ctx.entry(resolved).kind, Context::SpanEntry::Kind::Resolved);
  uint32_t b = 0, e = 0;
  ASSERT_TRUE(ctx.byte_range(resolved, b, e));
  EXPECT_EQ(b, 6u);
  EXPECT_EQ(e, 11u);
  EXPECT_EQ(ctx.source_text(hello, resolved), "hello world");
  EXPECT_EQ(ctx.source_text(world, hello), "");
  EXPECT_FALSE(ctx.byte_range(Span{1}, b, e));
  EXPECT_FALSE(ctx.byte_range(Span::call_site(), b, e));
  EXPECT_EQ(ctx.source_text(Span{1}, hello), "");

  Span out{99};
  EXPECT_FALSE(try_join(hello, world, out));
  EXPECT_EQ(out.id, 99u);
  EXPECT_THROW(ctx.joined(hello, world), InternalError);
  EXPECT_THROW(ctx.entry(Span{1000}), InternalError);
  EXPECT_THROW(resolved_at(Span{1000}, hello), InternalError);
}

TEST(ContextTest, JoinedSpansCoverTheUnion) {
  Context ctx(0, /*can_join=*/true);
  ContextScope scope(ctx);
  ctx.set_source("abc def ghi");
  Span a = ctx.range_span(0, 3);
  Span c = ctx.range_span(8, 11);
  Span j;
  ASSERT_TRUE(try_join(c, resolved_at(a, Span::call_site()), j));
  uint32_t b = 0, e = 0;
  ASSERT_TRUE(ctx.byte_range(j, b, e));
  EXPECT_EQ(b, 0u);
  EXPECT_EQ(e, 11u);
  // Joining with a span that has no location has no byte range.
  Span k;
  ASSERT_TRUE(try_join(a, Span::call_site(), k));
  EXPECT_FALSE(ctx.byte_range(k, b, e));
}

// Arena growth moves blocks (large ones with realloc): a container that is
// handed its own elements must read them before they move.
TEST(ContextTest, ContainersFedTheirOwnElementsAcrossGrowth) {
  Context ctx;
  ContextScope scope(ctx);
  TokenStream ts;
  ts.ident("a");
  ts.punct('+', Spacing::Alone);
  // Doubling by self-append crosses from chunk blocks into large blocks.
  for (int i = 0; i < 14; ++i) ts.append(ts);
  ASSERT_EQ(ts.entry_count(), 2u << 14);
  for (size_t i = 0; i < ts.entry_count(); ++i) {
    ASSERT_EQ(ts.begin()[i].text, i % 2 == 0 ? "a" : "+") << i;
  }

  Vec<uint64_t> v{7};
  for (int i = 0; i < 20000; ++i) v.push_back(v[static_cast<size_t>(i)] + 1);
  EXPECT_EQ(v.back(), 20007u);

  String s("xy");
  for (int i = 0; i < 16; ++i) s.append(s.view());
  ASSERT_EQ(s.size(), 2u << 16);
  EXPECT_EQ(s.view().substr(s.size() - 4), "xyxy");
}

TEST(ContextTest, ScopesNestAndArenaViewsStayValid) {
  EXPECT_EQ(Context::current_or_null(), nullptr);
  EXPECT_THROW(Context::current(), InternalError);
  Context outer;
  std::string_view first;
  {
    ContextScope s1(outer);
    EXPECT_EQ(&Context::current(), &outer);
    {
      Context inner;
      ContextScope s2(inner);
      EXPECT_EQ(&Context::current(), &inner);
    }
    EXPECT_EQ(&Context::current(), &outer);
    first = std::string_view(outer.intern("first"));
    // Many small and one large request: earlier views must not move.
    for (int i = 0; i < 2000; ++i) outer.intern("some text to fill chunks");
    std::string big(10000, 'b');
    std::string_view big_view(outer.intern(big));
    EXPECT_EQ(big_view, big);
  }
  EXPECT_EQ(first, "first");
  EXPECT_EQ(Context::current_or_null(), nullptr);
  EXPECT_EQ(outer.intern(""), "");
}

}  // namespace
}  // namespace fx
