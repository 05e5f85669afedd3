// Templates: placeholders, literal `#`, spans of template and bound tokens,
// group bookkeeping around spliced streams, and misuse caught as errors.
#include "tokens/quote.h"

#include <stdexcept>
#include <thread>
#include <vector>

#include "host/lexer.h"
#include "tests/support/testing.h"
#include "tokens/context.h"

namespace fx {
namespace {

class QuoteTest : public testing::EngineTest {};

TEST_F(QuoteTest, FillsPlaceholders) {
  static const Template t("impl #impl_generics ::core::fmt::Display for #ty #ty_generics { #body }");
  TokenStream ig = lex_plain("<T: Debug>");
  TokenStream ty = lex_plain("Wrapper");
  TokenStream tg = lex_plain("<T>");
  TokenStream body = lex_plain("fn fmt(&self) {}");
  TokenStream out = t.expand({{"impl_generics", ig}, {"ty", ty}, {"ty_generics", tg}, {"body", body}});
  EXPECT_TOKENS(out, "impl<T: Debug> ::core::fmt::Display for Wrapper<T> { fn fmt(&self) {} }");
}

TEST_F(QuoteTest, HashBeforeNonIdentifierIsLiteral) {
  static const Template t("#[allow(unused)] #![x] ##name # (a) #name");
  TokenStream name = lex_plain("N");
  EXPECT_TOKENS(t.expand({{"name", name}}), "#[allow(unused)] #![x] # N # (a) N");
}

// A punct written right before a placeholder must not glue to the value.
TEST_F(QuoteTest, PunctBeforePlaceholderStaysAlone) {
  static const Template t("x =#v; ::#w");
  TokenStream v = lex_plain("= y");
  TokenStream w = lex_plain("<T>");
  TokenStream out = t.expand({{"v", v}, {"w", w}});
  EXPECT_EQ(out.text(), "x = = y ; :: < T >");
  EXPECT_FALSE(out.entries()[1].joint());
  EXPECT_TRUE(out.entries()[5].joint());
  EXPECT_FALSE(out.entries()[6].joint());
}

TEST_F(QuoteTest, PlaceholdersInsideGroupsAndRepeated) {
  static const Template t("f(#a, [#b]) { #a } (#b)");
  TokenStream a = lex_plain("x (y) z");
  TokenStream b;
  TokenStream out = t.expand({{"a", a}, {"b", b}});
  EXPECT_TOKENS(out, "f(x (y) z, []) { x (y) z } ()");
  // The groups' lengths count the spliced tokens: skipping the first tree
  // lands on the parenthesised group, skipping that lands on the brace.
  const Token* f = out.begin();
  const Token* paren = f->next();
  ASSERT_TRUE(paren->is_group(Delimiter::Parenthesis));
  EXPECT_EQ(paren->len, 6u);
  ASSERT_TRUE(paren->next()->is_group(Delimiter::Brace));
  EXPECT_EQ(paren->next()->len, 4u);
  EXPECT_TRUE(paren->next()->next()->is_group(Delimiter::Parenthesis));
  EXPECT_EQ(paren->next()->next()->next(), out.end());
}

TEST_F(QuoteTest, TemplateTokensTakeTheGivenSpanBoundTokensKeepTheirs) {
  static const Template t("Some(#v) + {}");
  const TokenStream& v = lex("value");
  Span given = v.entries()[0].span;
  Span other = ctx().range_span(0, 2);
  TokenStream out = t.expand({{"v", v}}, other);
  ASSERT_EQ(out.entry_count(), 5u);
  EXPECT_EQ(out.entries()[0].span, other);
  EXPECT_EQ(out.entries()[1].span, other);
  EXPECT_EQ(out.entries()[1].span_open, other);
  EXPECT_EQ(out.entries()[1].span_close, other);
  EXPECT_EQ(out.entries()[2].span, given);
  EXPECT_EQ(out.entries()[3].span, other);
  EXPECT_EQ(out.entries()[4].span, other);
  // By default the template writes call-site tokens.
  EXPECT_TRUE(t.expand({{"v", v}}).entries()[0].span.is_call_site());
}

TEST_F(QuoteTest, ExpandIntoAppends) {
  static const Template t("#x;");
  TokenStream x = lex_plain("a");
  TokenStream out = lex_plain("(b)");
  t.expand_into(out, {{"x", x}});
  t.expand_into(out, {{"x", x}});
  EXPECT_TOKENS(out, "(b) a; a;");
  EXPECT_EQ(out.entries()[0].len, 1u);
}

TEST_F(QuoteTest, MisuseThrows) {
  static const Template t("f(#a)");
  TokenStream a = lex_plain("x");
  EXPECT_THROW(t.expand({}), InternalError);
  EXPECT_THROW(t.expand({{"a", a}, {"b", a}}), InternalError);
  EXPECT_THROW(t.expand({{"a", a}, {"a", a}}), InternalError);
  EXPECT_THROW(Template("f(#a"), InternalError);
  EXPECT_THROW(Template("\"open"), InternalError);
}

// A template reads its text into the tokens the lexer makes of it: kinds,
// texts, spacing, delimiters and group lengths, over every form templates
// are written in.
TEST_F(QuoteTest, ReadsTokensAsTheLexerDoes) {
  const char* const sources[] = {
      "impl<'a, T: 'static> ::core::fmt::Display for S<'a, T> where T: ?Sized {}",
      "a => b, c -> d; x::y::<z>() != !e && f || g += 1",
      "#[x] ::private::Source { 0: value }.as_display() # { }",
      "f(0u8, 1_000, 0x1F, 2.max(3), \"text \\\" quoted\", \"\"suffix)",
      "r#type r#match; #[allow(unused_qualifications)] [[], ([{}])]",
      "&'r#a mut x ..= y .. z #",
      "0x1e-5",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    Template t(source);
    TokenStream read = t.expand({});
    TokenStream lexed = lex_plain(source);
    ASSERT_EQ(read.entry_count(), lexed.entry_count());
    for (size_t i = 0; i < read.entry_count(); ++i) {
      const Token& a = read.entries()[i];
      const Token& b = lexed.entries()[i];
      EXPECT_EQ(std::string(a.text.data(), a.text.size()), std::string(b.text.data(), b.text.size())) << i;
      EXPECT_EQ(a.kind, b.kind) << i;
      EXPECT_EQ(a.flag, b.flag) << i;
      EXPECT_EQ(a.len, b.len) << i;
    }
  }
}

// A literal's suffix is a plain identifier, never a raw one: `2r#x` is the
// literal `2r`, then the placeholder `#x`, as the lexer splits it.
TEST_F(QuoteTest, LiteralSuffixStopsBeforeAPlaceholder) {
  TokenStream value = lex_plain("y");
  Template t("2r#x");
  TokenStream out = t.expand({{"x", value}});
  EXPECT_EQ(std::string(out.text()), "2r y");
}

// What templates are never written with is a programming error, as is an
// unbalanced delimiter.
TEST_F(QuoteTest, RefusesWhatTemplatesDoNotUse) {
  const char* const sources[] = {
      "a // comment", "a /* comment */", "'c'",       "'('",    "1.5", "x.0.1", "b\"bytes\"", "r\"raw\"",
      "prefix#x",     "\"open",          "caf\u00e9", "a\x0bb", "f(]", "f)",    "{",          "`",
      "1e-5",         "2E+3f32",         "1e5",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    EXPECT_THROW(Template{source}, InternalError);
  }
}

// Templates live as long as the process: the first use may come inside one
// call's context, which is then dropped, or before any context exists.
TEST(QuoteLifetimeTest, TemplatesOutliveTheContextTheyWereBuiltIn) {
  std::unique_ptr<Template> t;
  {
    Context first;
    ContextScope scope(first);
    t = std::make_unique<Template>("#[doc = \" a doc line\"] struct #name(u8);");
  }
  Template built_outside("#name + 1");
  Context second;
  ContextScope scope(second);
  TokenStream name;
  name.ident("S");
  TokenStream out = t->expand({{"name", name}});
  EXPECT_EQ(out.text(), "# [ doc = \" a doc line\" ] struct S ( u8 ) ;");
  EXPECT_EQ(built_outside.expand({{"name", name}}).text(), "S + 1");

  // Moving a template keeps its tokens readable.
  Template moved = std::move(built_outside);
  EXPECT_EQ(moved.expand({{"name", name}}).text(), "S + 1");
}

// The generators' form: lexed at the first expansion, whichever threads
// make it at once, each in its own context; a source that does not lex
// fails there, every time.
TEST(LazyTemplateTest, LexesAtTheFirstExpansionOnAnyThread) {
  static constinit const LazyTemplate t("(#name + 1)");
  std::vector<int> same(8, 0);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < same.size(); ++i) {
    threads.emplace_back([&same, i] {
      Context context;
      ContextScope scope(context);
      TokenStream name;
      name.ident("S");
      TokenStream out = t.expand({{"name", name}});
      same[i] = out.text() == "( S + 1 )" && out.entries()[0].len == 3;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(same, std::vector<int>(8, 1));

  static constinit const LazyTemplate open("f(#a");
  Context context;
  ContextScope scope(context);
  TokenStream a;
  a.ident("x");
  EXPECT_THROW(open.expand({{"a", a}}), InternalError);
  EXPECT_THROW(open.expand({{"a", a}}), InternalError);
}

}  // namespace
}  // namespace fx
