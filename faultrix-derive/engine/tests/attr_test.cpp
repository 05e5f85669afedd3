// Reading helper attributes into records: every message with the source
// text it covers, which of two problems is reported, what the records hold,
// and what is ignored.
#include "derive/attr.h"

#include <vector>

#include "derive/ast.h"
#include "host/lexer.h"
#include "syntax/parse.h"
#include "tests/support/testing.h"
#include "tokens/context.h"
#include "tokens/literal.h"

namespace fx {
namespace {

class AttrTest : public testing::EngineTest {
 protected:
  // The attributes of the item, and of its first field.
  Result<Attrs> item_attrs(std::string_view source) { return get(parse(source).attrs); }
  Result<Attrs> field_attrs(std::string_view source) {
    const tree::DeriveInput& item = parse(source);
    if (item.fields.fields.empty()) {
      ADD_FAILURE() << "no field in " << source;
      return Attrs{};
    }
    return get(item.fields.fields[0].attrs);
  }
  Attrs ok(Result<Attrs> r) {
    if (!r.ok()) {
      ADD_FAILURE() << "unexpected error: " << r.error().message();
      return Attrs{};
    }
    return std::move(r.value());
  }
};

using testing::ErrorCase;

// Each message collection raises, through model building, so the attribute
// lists of items, variants and fields are all exercised. Where two
// attributes look alike, the second is written with other spacing so the
// covered text shows which one is reported.
TEST_F(AttrTest, EveryMessageAtItsSpan) {
  const ErrorCase cases[] = {
      {"struct S { #[source] #[ source ] a: E }", "duplicate #[source] attribute", "#[ source ]"},
      {"struct S { #[backtrace] #[ backtrace ] a: Backtrace }", "duplicate #[backtrace] attribute",
       "#[ backtrace ]"},
      {"struct S { #[from] #[ from ] a: E }", "duplicate #[from] attribute", "#[ from ]"},
      {"#[error(\"a\")] #[error(\"b\")] struct S;", "only one #[error(...)] attribute is allowed",
       "#[error(\"b\")]"},
      {"enum E { #[error(transparent)] #[error( transparent )] A(E) }",
       "duplicate #[error(transparent)] attribute", "#[error( transparent )]"},
      {"enum E { #[error(fmt = f)] #[error(fmt = g)] A }", "duplicate #[error(fmt = ...)] attribute",
       "#[error(fmt = g)]"},
      {"struct S { #[source(x)] a: E }", "unexpected token in attribute", "("},
      {"struct S { #[source = x] a: E }", "unexpected token in attribute", "="},
      {"struct S { #[backtrace(x)] a: Backtrace }", "unexpected token in attribute", "("},
      {"struct S { #[backtrace = x] a: Backtrace }", "unexpected token in attribute", "="},
      {"#[error] struct S;", "expected attribute arguments in parentheses: #[error(...)]", "error"},
      {"#[error = \"x\"] struct S;", "expected parentheses: #[error(...)]", "="},
      {"#[error(1)] struct S;", "expected one of: string literal, `transparent`, `fmt`", "1"},
      {"#[error(b\"x\")] struct S;", "expected one of: string literal, `transparent`, `fmt`", "b\"x\""},
      // A word close to a form's (a raw one included, which never selects
      // the form) is suggested; others are not.
      {"#[error(r#transparent)] struct S;",
       "expected one of: string literal, `transparent`, `fmt`; did you mean `transparent`?", "r#transparent"},
      {"#[error(transparant)] struct S(E);",
       "expected one of: string literal, `transparent`, `fmt`; did you mean `transparent`?", "transparant"},
      {"#[error(Transparent)] struct S(E);",
       "expected one of: string literal, `transparent`, `fmt`; did you mean `transparent`?", "Transparent"},
      {"#[error(trasnparnet)] struct S(E);",
       "expected one of: string literal, `transparent`, `fmt`; did you mean `transparent`?", "trasnparnet"},
      {"enum E { #[error(fmtt = f)] A }",
       "expected one of: string literal, `transparent`, `fmt`; did you mean `fmt`?", "fmtt"},
      {"enum E { #[error(ftm = f)] A }",
       "expected one of: string literal, `transparent`, `fmt`; did you mean `fmt`?", "ftm"},
      {"enum E { #[error(format = f)] A }", "expected one of: string literal, `transparent`, `fmt`",
       "format"},
      {"#[error(transparentness)] struct S(E);", "expected one of: string literal, `transparent`, `fmt`",
       "transparentness"},
      {"#[error(msg)] struct S;", "expected one of: string literal, `transparent`, `fmt`", "msg"},
      {"#[error()] struct S;",
       "unexpected end of input, expected one of: string literal, `transparent`, `fmt`", ")"},
      {"#[error(transparent, x)] struct S(E);", "unexpected token", ","},
      {"enum E { #[error(fmt = f, x)] A }", "unexpected token", ","},
      {"#[error(\"a\", .0u8)] struct S(u8);", "expected unsuffixed integer", "0u8"},
      {"#[error(\"a\", .4294967296)] struct S(u8);", "number too large to fit in target type", "4294967296"},
  };
  expect_errors(cases, [this](const char* source) { return Input::from_parsed(parse(source)); });
}

// Errors of the parser itself, whose wording belongs to it: only that the
// attribute is refused, at the right place.
TEST_F(AttrTest, ParserErrorsInsideTheFmtForm) {
  const ErrorCase cases[] = {
      {"enum E { #[error(fmt)] A }", nullptr, ")"},
      {"enum E { #[error(fmt f)] A }", nullptr, "f"},
      {"enum E { #[error(fmt = )] A }", nullptr, ")"},
  };
  expect_errors(cases, [this](const char* source) { return Input::from_parsed(parse(source)); });
}

TEST_F(AttrTest, FirstProblemWins) {
  const ErrorCase cases[] = {
      // Arguments are parsed before the duplicate check.
      {"#[error(\"a\")] #[error(\"b\", .0u8)] struct S(u8);", "expected unsuffixed integer", "0u8"},
      // The duplicate is found before the leftover tokens.
      {"#[error(transparent)] #[error(transparent, x)] struct S(E);",
       "duplicate #[error(transparent)] attribute", "#[error(transparent, x)]"},
      // Attributes are read in source order.
      {"struct S { #[source(x)] #[from] #[from] a: E }", "unexpected token in attribute", "("},
      {"struct S { #[from] #[from] #[source(x)] a: E }", "duplicate #[from] attribute", "#[from]"},
      // The item's attributes before its fields', earlier fields first.
      {"#[error] struct S { #[source(x)] a: E }",
       "expected attribute arguments in parentheses: #[error(...)]", "error"},
      {"struct S { #[source = 1] a: E, #[source(2)] b: E }", "unexpected token in attribute", "="},
  };
  expect_errors(cases, [this](const char* source) { return Input::from_parsed(parse(source)); });
}

TEST_F(AttrTest, ForeignAndNonBareFromAreIgnored) {
  const char* sources[] = {
      "struct S { a: E }",
      "struct S { /// doc\n #[serde(rename = \"x\")] #[allow(dead_code)] a: E }",
      "struct S { #[other::source] #[::source] #[std::error] #[r#source] a: E }",
      "struct S { #[from(something)] #[from = something] a: E }",
      "struct S { #[Source] #[sources] #[error::from] a: E }",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    Attrs a = ok(field_attrs(source));
    EXPECT_FALSE(a.display);
    EXPECT_FALSE(a.source);
    EXPECT_EQ(a.backtrace, nullptr);
    EXPECT_FALSE(a.from);
    EXPECT_FALSE(a.transparent);
    EXPECT_FALSE(a.fmt);
  }
}

TEST_F(AttrTest, MessageFormRecord) {
  struct Case {
    const char* source;
    const char* value;
    const char* args;  // lexed and compared as tokens
    bool needs_formatting;
  };
  const Case cases[] = {
      {"#[error(\"plain\")] struct S;", "plain", "", false},
      {"#[error(\"trailing\",)] struct S;", "trailing", "", false},
      {"#[error(\"x {}\", a)] struct S;", "x {}", ", a", true},
      {"#[error(\"x\", a,)] struct S;", "x", ", a,", true},
      {"#[error(\"{0}\", .0 + 1)] struct S(u8);", "{0}", ", _0 + 1", true},
      {"#[error(\"esc \\\"q\\\" \\n\")] struct S;", "esc \"q\" \n", "", false},
      {"#[error(r#\"raw \"x\"\"#)] struct S;", "raw \"x\"", "", false},
      // A token right after the string is captured as written.
      {"#[error(\"a\" b)] struct S;", "a", "b", true},
      // A message substituted by a macro arrives inside an invisible group.
      {"#[error(\xC2\xAB\"m {}\"\xC2\xBB, x)] struct S;", "m {}", ", x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Attrs a = ok(item_attrs(c.source));
    ASSERT_TRUE(a.display);
    const Display& d = *a.display;
    EXPECT_EQ(d.message_value, c.value);
    EXPECT_EQ(string_literal_value(d.message_token).value_or("<not a string>"), c.value);
    EXPECT_EQ(d.arg_tokens.text(), text_of(c.args));
    EXPECT_EQ(d.needs_formatting, c.needs_formatting);
    EXPECT_FALSE(d.formats_self);
    EXPECT_TRUE(d.formatted_fields.empty());
    EXPECT_TRUE(d.local_bindings.empty());
    ASSERT_NE(d.attr, nullptr);
    EXPECT_TRUE(d.attr->path_is("error"));
  }
  // The literal keeps its place in the source.
  Attrs a = ok(item_attrs("#[error(\"here\", x)] struct S;"));
  EXPECT_EQ(covered(a.display->message_token.span), "\"here\"");
}

TEST_F(AttrTest, TransparentFmtSourceFromBacktraceRecords) {
  Attrs item = ok(item_attrs(
      "#[doc = \"x\"] #[error(\"m\")] #[error( transparent )] #[error(fmt = a::b::<T>)] struct S;"));
  // The three forms of #[error(...)] are counted apart; validation judges
  // the combination.
  ASSERT_TRUE(item.display);
  ASSERT_TRUE(item.transparent);
  ASSERT_TRUE(item.fmt);
  EXPECT_EQ(covered(item.transparent->span), "transparent");
  EXPECT_EQ(
      covered(item.transparent->attr->tokens().first_span(), item.transparent->attr->tokens().last_span()),
      "#[error( transparent )]");
  EXPECT_EQ(item.fmt->path.text(), text_of("a::b::<T>"));

  for (const char* path : {"f", "Self::describe", "<T as Tr>::fmt", "crate::m::f", "::m::f"}) {
    SCOPED_TRACE(path);
    std::string source = std::string("enum E { #[error(fmt = ") + path + ")] A }";
    const tree::DeriveInput& e = parse(source);
    Attrs v = ok(get(e.variants.at(0).attrs));
    ASSERT_TRUE(v.fmt);
    EXPECT_EQ(v.fmt->path.text(), text_of(path));
  }

  Attrs field = ok(field_attrs("struct S { #[source] #[from] #[backtrace] a: E }"));
  ASSERT_TRUE(field.source);
  ASSERT_TRUE(field.from);
  ASSERT_NE(field.backtrace, nullptr);
  EXPECT_TRUE(field.source->attr->path_is("source"));
  EXPECT_TRUE(field.from->attr->path_is("from"));
  EXPECT_TRUE(field.backtrace->path_is("backtrace"));
  // This host cannot join spans: the records point at the identifier.
  EXPECT_EQ(covered(field.source->span), "source");
  EXPECT_EQ(covered(field.from->span), "from");
}

// Where the host can join spans, #[source] and #[from] carry the whole
// attribute.
TEST(AttrJoinTest, JoinedAttributeSpans) {
  Context ctx(0, /*can_join=*/true);
  ContextScope scope(ctx);
  std::string source = "struct S { #[source] a: E, #[ from ] b: E }";
  TokenStream ts = lex_or_throw(source);
  Result<tree::DeriveInput> item = parse_derive_input(ts);
  ASSERT_TRUE(item.ok());
  Result<Attrs> a = get(item->fields.fields[0].attrs);
  Result<Attrs> b = get(item->fields.fields[1].attrs);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(ctx.source_text(a->source->span, a->source->span), "#[source]");
  EXPECT_EQ(ctx.source_text(b->from->span, b->from->span), "#[ from ]");
}

// #[faultrix(crate = ...)]: every message at the token it is about.
TEST_F(AttrTest, CrateRootErrors) {
  const char* malformed =
      "expected a path to the faultrix crate, like `::faultrix` or `my_crate::faultrix`, bare or in a string";
  const ErrorCase cases[] = {
      {"#[faultrix] struct S;", "expected attribute arguments in parentheses: #[faultrix(...)]", "faultrix"},
      {"#[faultrix = \"x\"] struct S;", "expected parentheses: #[faultrix(...)]", "="},
      {"#[faultrix(krate = x)] struct S;", "unknown key in #[faultrix(...)], expected `crate`", "krate"},
      {"#[faultrix(crate = x, path = y)] struct S;", "unknown key in #[faultrix(...)], expected `crate`",
       "path"},
      {"#[faultrix(\"x\")] struct S;", "expected `crate`", "\"x\""},
      {"#[faultrix()] struct S;", "unexpected end of input, expected `crate`", ")"},
      {"#[faultrix(crate)] struct S;", nullptr, ")"},
      {"#[faultrix(crate x)] struct S;", nullptr, "x"},
      {"#[faultrix(crate = x y)] struct S;", nullptr, "y"},
      // Malformed values, bare and in strings.
      {"#[faultrix(crate = )] struct S;", malformed, ")"},
      {"#[faultrix(crate = 1)] struct S;", malformed, "1"},
      {"#[faultrix(crate = b\"fx\")] struct S;", malformed, "b\"fx\""},
      {"#[faultrix(crate = a::)] struct S;", malformed, ")"},
      {"#[faultrix(crate = a::<T>)] struct S;", malformed, "<"},
      {"#[faultrix(crate = a<T>)] struct S;", nullptr, "<"},
      {"#[faultrix(crate = fn)] struct S;", malformed, "fn"},
      {"#[faultrix(crate = a::_)] struct S;", malformed, "_"},
      {"#[faultrix(crate = \"\")] struct S;", malformed, "\"\""},
      {"#[faultrix(crate = \"a::\")] struct S;", malformed, "\"a::\""},
      {"#[faultrix(crate = \"a b\")] struct S;", malformed, "\"a b\""},
      {"#[faultrix(crate = \"a::<T>\")] struct S;", malformed, "\"a::<T>\""},
      {"#[faultrix(crate = \"1a\")] struct S;", malformed, "\"1a\""},
      {"#[faultrix(crate = \"mod\")] struct S;", malformed, "\"mod\""},
      {"#[faultrix(crate = \"r#self\")] struct S;", malformed, "\"r#self\""},
      {"#[faultrix(crate = \"$crate\")] struct S;", malformed, "\"$crate\""},
      // A second `crate`, in the same attribute or another one.
      {"#[faultrix(crate = a, crate = \"b\")] struct S;", "duplicate `crate` key in #[faultrix(...)]",
       "crate = \"b\""},
      {"#[faultrix(crate = a)] #[faultrix(crate = b::c)] struct S;",
       "duplicate `crate` key in #[faultrix(...)]", "crate = b::c"},
  };
  expect_errors(cases, [this](const char* source) { return crate_root_attribute(parse(source).attrs); });
}

// The root as generated paths will start with it: the user's tokens at
// their own places, a string's at the literal, all resolved at the call
// site.
TEST_F(AttrTest, CrateRootValues) {
  struct Case {
    const char* attrs;
    const char* root;
    // The source text each token of the root is located at, in order.
    std::vector<const char*> located;
  };
  const Case cases[] = {
      {"#[faultrix(crate = fx)]", "fx", {"fx"}},
      {"#[faultrix(crate = ::common::faultrix,)]",
       ":: common :: faultrix",
       {":", ":", "common", ":", ":", "faultrix"}},
      {"#[faultrix(crate = crate::vendored)]", "crate :: vendored", {"crate", ":", ":", "vendored"}},
      {"#[faultrix(crate = r#async)]", "r#async", {"r#async"}},
      {"#[faultrix(crate = \" ::a :: r#b\")]",
       ":: a :: r#b",
       {"\" ::a :: r#b\"", "\" ::a :: r#b\"", "\" ::a :: r#b\"", "\" ::a :: r#b\"", "\" ::a :: r#b\"",
        "\" ::a :: r#b\""}},
      {"#[faultrix(crate = r\"super::fx\")]",
       "super :: fx",
       {"r\"super::fx\"", "r\"super::fx\"", "r\"super::fx\"", "r\"super::fx\""}},
      // Other attributes, ours and others', are no concern here.
      {"#[error(\"x\")] #[serde(crate = \"s\")] #[faultrix(crate = fx)] #[from]", "fx", {"fx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    Result<Opt<TokenStream>> root = crate_root_attribute(parse(std::string(c.attrs) + " struct S;").attrs);
    ASSERT_TRUE(root.ok()) << root.error().message();
    ASSERT_TRUE(root.value());
    const TokenStream& path = *root.value();
    EXPECT_EQ(text(path), text_of(c.root));
    ASSERT_EQ(path.entry_count(), c.located.size());
    for (size_t i = 0; i < c.located.size(); ++i) {
      const Token& t = path.begin()[i];
      uint32_t begin = 0;
      uint32_t end = 0;
      ASSERT_TRUE(ctx().byte_range(t.span, begin, end)) << i;
      EXPECT_EQ(std::string(ctx().source().substr(begin, end - begin)), c.located[i]) << i;
      EXPECT_EQ(ctx().entry(t.span).kind, Context::SpanEntry::Kind::Resolved) << i;
      EXPECT_EQ(ctx().entry(t.span).b, Span::call_site().id) << i;
    }
    // `::` is spelled as the derive spells it everywhere.
    for (size_t i = 0; i + 1 < path.entry_count(); ++i) {
      if (path.begin()[i].is_punct(':') && path.begin()[i + 1].is_punct(':')) {
        EXPECT_TRUE(path.begin()[i].joint());
        EXPECT_FALSE(path.begin()[i + 1].joint());
      }
    }
  }
  Result<Opt<TokenStream>> none = crate_root_attribute(parse("#[error(\"x\")] struct S;").attrs);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value());
}

}  // namespace
}  // namespace fx
