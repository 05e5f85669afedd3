// The explicit arguments after a format string: names found, the first
// positional argument, and when the coarse scan has to take over.
#include <string>
#include <vector>

#include "derive/fmt.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

class FmtArgsTest : public testing::EngineTest {};

struct ArgsCase {
  const char* args;
  std::vector<const char*> names;
  // Text of the first positional argument; none when null.
  const char* first_positional;
  // Whether the exact scan delimited every argument.
  bool exact;
};

TEST_F(FmtArgsTest, FindsNamedArgumentsAndTheFirstPositionalOne) {
  const ArgsCase cases[] = {
      {"", {}, nullptr, true},
      {",", {}, nullptr, true},
      {", a, b = c, d", {"b"}, "a", true},
      {", b = c", {"b"}, nullptr, true},
      {", a, b = c,", {"b"}, "a", true},
      // Keyword and raw names are names; raw ones compare without `r#`.
      {", type = 1, r#match = 2", {"match", "type"}, nullptr, true},
      // `==` is a comparison, not a name.
      {", a == b, c", {}, "a == b", true},
      {", x = 1, f(a, b).len() as u64, y = z", {"x", "y"}, "f(a, b).len() as u64", true},
      // Commas inside groups, closures and blocks do not split arguments.
      {", m = |a, b| a + b, [1, 2][0]", {"m"}, "[1, 2][0]", true},
      {", if a { b } else { c }, n = match x { _ => 1 }", {"n"}, "if a { b } else { c }", true},
      {", S { x: 1, y: 2 }.x, k = v", {"k"}, "S { x: 1, y: 2 }.x", true},
      // A positional argument from a macro fragment is taken whole.
      {", «a + b», c = 1", {"c"}, "a + b", true},
      // The scanner does not know `;`: the coarse scan still finds every
      // top-level `, name =`, but no positional argument.
      {", a; b, c = 1, (d = 2), e = 3", {"c", "e"}, nullptr, false},
      // Without the leading comma nothing splits; `x =` is not after a comma.
      {"x = 1, y = 2", {"y"}, nullptr, false},
      // A name without a value is no argument the exact scan accepts.
      {", a =", {"a"}, nullptr, false},
  };
  for (const ArgsCase& c : cases) {
    SCOPED_TRACE(c.args);
    const TokenStream& ts = lex(c.args);

    Cursor probe = Cursor::over(ts);
    EXPECT_EQ(try_explicit_named_args(probe).ok(), c.exact);

    Cursor cursor = Cursor::over(ts);
    FmtArguments found = explicit_named_args(cursor);
    EXPECT_TRUE(cursor.eof());
    std::vector<std::string> names;
    for (const IdentUnraw& n : found.named_args) names.emplace_back(n.stripped());
    EXPECT_EQ(names, std::vector<std::string>(c.names.begin(), c.names.end()));
    if (c.first_positional == nullptr) {
      EXPECT_FALSE(found.first_positional.has_value());
    } else {
      ASSERT_TRUE(found.first_positional.has_value());
      EXPECT_EQ(found.first_positional->text(), text_of(c.first_positional));
    }
  }
}

TEST_F(FmtArgsTest, RawNamesMatchTheirPlainSpelling) {
  const TokenStream& ts = lex(", r#type = 1");
  Cursor cursor = Cursor::over(ts);
  FmtArguments found = explicit_named_args(cursor);
  EXPECT_EQ(found.named_args.count(IdentUnraw("type", Span::call_site())), 1u);
}

TEST_F(FmtArgsTest, FirstPositionalKeepsTheUsersSpans) {
  const TokenStream& ts = lex(", n = 1, value.len(), other");
  Cursor cursor = Cursor::over(ts);
  FmtArguments found = explicit_named_args(cursor);
  ASSERT_TRUE(found.first_positional.has_value());
  EXPECT_EQ(
      covered(found.first_positional->range().first_span(), found.first_positional->range().last_span()),
      "value.len()");
}

TEST_F(FmtArgsTest, BetweenTakesWholeTreesAndStepsIntoInvisibleGroups) {
  // a «b c» d (x y) e
  const TokenStream& ts = lex("a «b c» d (x y) e");
  const Token* a = ts.begin();
  const Token* group = a->next();
  const Token* b = group->inner_begin();
  const Token* d = group->next();
  const Token* paren = d->next();
  const Token* e = paren->next();
  auto at = [&](const Token* p) { return Cursor(p, ts.end(), Span::call_site()); };

  EXPECT_EQ(between(at(a), at(e)).text(), text_of("a «b c» d (x y)"));
  EXPECT_EQ(between(at(a), at(a)).text(), "");
  // The end inside an invisible group: its trees up to the end follow.
  EXPECT_EQ(between(at(a), at(b + 1)).text(), text_of("a b"));
  // The end inside a delimited group: the group is taken whole only when
  // nothing came before it.
  EXPECT_EQ(between(at(paren), at(paren->inner_begin() + 1)).text(), text_of("(x y)"));
  EXPECT_EQ(between(at(d), at(paren->inner_begin() + 1)).text(), text_of("d"));
}

}  // namespace
}  // namespace fx
