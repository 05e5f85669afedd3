// Capturing the tokens after a format string: field shorthand rewritten
// where an expression starts and left alone elsewhere, the spans of what was
// rewritten, and the errors.
#include "derive/token_expr.h"

#include <iterator>
#include <string>

#include "syntax/cursor.h"
#include "syntax/parse.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

class TokenExprTest : public testing::EngineTest {
 protected:
  // Runs on the tokens as they would follow the format string.
  Result<TokenStream> run(std::string_view source, bool starts_expression = false) {
    const TokenStream& ts = lex(source);
    Cursor c = Cursor::over(ts);
    locals.clear();
    Result<TokenStream> r = parse_token_expr(c, starts_expression, locals);
    if (r.ok()) {
      EXPECT_TRUE(c.eof()) << "input not consumed: " << source;
    }
    return r;
  }
  TokenStream run_ok(std::string_view source, bool starts_expression = false) {
    Result<TokenStream> r = run(source, starts_expression);
    if (!r.ok()) {
      ADD_FAILURE() << "unexpected error: " << r.error().message() << " in " << source;
      return TokenStream{};
    }
    return std::move(r.value());
  }

  // The locals the last run wrote.
  Vec<ShorthandLocal> locals;
};

TEST_F(TokenExprTest, Rewrites) {
  struct Case {
    const char* input;
    const char* output;
  };
  const Case cases[] = {
      // Shorthand after the separating comma.
      {", .name", ", name"},
      {", .0", ", _0"},
      {", .0.1", ", _0 . 1"},
      {", .r#type", ", r#type"},
      // `gen` is reserved from the 2024 edition on; its local is raw.
      {", .gen", ", r#gen"},
      {", .r#gen.len()", ", r#gen.len()"},
      {", .a, .b", ", a, b"},
      // A dot after an operand is a field access already.
      {", self.name", ", self.name"},
      {", other.0", ", other.0"},
      {", (a).b", ", (a).b"},
      {", a[0].b", ", a[0].b"},
      {", a?.b", ", a?.b"},
      // Group contents start an expression.
      {", (.name)", ", (name)"},
      {", [.0]", ", [_0]"},
      {", { .name }", ", { name }"},
      {", f(.a, .1)", ", f(a, _1)"},
      // After operators and expression keywords.
      {", f(x) + .len", ", f(x) + len"},
      {", !.flag", ", !flag"},
      {", &.x", ", &x"},
      {", -.x * .y", ", -x * y"},
      {", a == .b", ", a == b"},
      {", a || .b", ", a || b"},
      {", if .c { .a } else { .b }", ", if c { a } else { b }"},
      {", match .k { _ => 0 }", ", match k { _ => 0 }"},
      {", |x| -> u8 { .a }", ", |x| -> u8 { a }"},
      {", x -> .a", ", x -> a"},
      // `>` closes a turbofish, compares otherwise.
      {", f::<u8>.len", ", f::<u8>.len"},
      {", a > .b", ", a > b"},
      {", f::<fn() -> u8>.len", ", f::<fn() -> u8>.len"},
      {", f::<Vec<u8>>.len", ", f::<Vec<u8>>.len"},
      {", f::<u8>() > .b", ", f::<u8>() > b"},
      // Words that are keywords in every edition are not field names.
      {", ._", ", ._"},
      {", .self", ", .self"},
      {", .fn", ", .fn"},
      // Keywords only from the 2018 edition on name fields of older code;
      // their locals are raw, as the field patterns bind them.
      {", .await", ", r#await"},
      {", .async + .dyn", ", r#async + r#dyn"},
      {", .try", ", r#try"},
      // A float that is not two positions passes through.
      {", .1e5", ", .1e5"},
      {", .0.1f32", ", .0.1f32"},
      // Everything else is untouched, trailing comma included.
      {", a,", ", a,"},
      {", \"s\", 'c', 1u8, x as u8", ", \"s\", 'c', 1u8, x as u8"},
      // Without a leading comma the first token is not an expression start.
      {".a", ".a"},
      {"x .a", "x .a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(run_ok(c.input).text(), text_of(c.output));
  }
}

TEST_F(TokenExprTest, StartingFlagIsTheCallers) {
  EXPECT_EQ(run_ok(".a + .b", true).text(), text_of("a + b"));
  EXPECT_EQ(run_ok(".a + .b", false).text(), text_of(".a + b"));
}

// A fragment a macro substituted is one opaque unit, and what follows it is
// not an expression start.
TEST_F(TokenExprTest, InvisibleGroupsPassThroughWhole) {
  TokenStream out = run_ok(", \xC2\xAB.a\xC2\xBB .b");
  ASSERT_GE(out.entry_count(), 2u);
  EXPECT_TRUE(out.begin()[1].is_group(Delimiter::None));
  EXPECT_EQ(out.text(), text_of(", \xC2\xAB.a\xC2\xBB .b"));
  // A position substituted as a literal fragment is still a position.
  EXPECT_EQ(run_ok(", .\xC2\xAB"
                   "0\xC2\xBB")
                .text(),
            text_of(", _0"));
}

TEST_F(TokenExprTest, SpansOfRewrittenTokens) {
  TokenStream named = run_ok(", .name");
  ASSERT_EQ(named.entry_count(), 2u);
  EXPECT_EQ(covered(named.begin()[1].span), "name");

  TokenStream index = run_ok(", .12");
  ASSERT_EQ(index.entry_count(), 2u);
  EXPECT_EQ(index.begin()[1].text, "_12");
  EXPECT_EQ(covered(index.begin()[1].span), "12");

  TokenStream nested = run_ok(", .0.1");
  ASSERT_EQ(nested.entry_count(), 4u);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(covered(nested.begin()[i].span), "0.1") << i;
  EXPECT_TRUE(nested.begin()[2].is_punct('.'));
  EXPECT_EQ(nested.begin()[2].spacing(), Spacing::Alone);
  EXPECT_EQ(nested.begin()[3].text, "1");

  // A rebuilt group spans the group as written, delimiters included.
  TokenStream group = run_ok(", ( .a )");
  ASSERT_TRUE(group.begin()[1].is_group(Delimiter::Parenthesis));
  EXPECT_EQ(covered(group.begin()[1].span), "( .a )");
  EXPECT_EQ(covered(group.begin()[1].span_open), "(");
  EXPECT_EQ(covered(group.begin()[1].span_close), ")");
}

// Every local written is recorded with the member it names, at its entry of
// the output, inside groups and macro fragments too.
TEST_F(TokenExprTest, LocalsAreRecorded) {
  TokenStream out = run_ok(
      ", .a, f(.b, [.0]), .1.2, .\xC2\xAB"
      "c\xC2\xBB, x.d, .gen");
  const char* expected[] = {"a", "b", "_0", "_1", "c", "r#gen"};
  ASSERT_EQ(locals.size(), std::size(expected));
  for (size_t i = 0; i < locals.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    ASSERT_LT(locals[i].entry, out.entry_count());
    const Token& t = out.begin()[locals[i].entry];
    EXPECT_TRUE(t.is_ident());
    EXPECT_EQ(t.text, expected[i]);
    EXPECT_EQ(locals[i].member.local_text(), expected[i]);
  }
  EXPECT_EQ(locals[2].member, MemberUnraw::unnamed(0));
  EXPECT_EQ(locals[3].member, MemberUnraw::unnamed(1));
}

// A local that names a field keeps the argument's location and takes the
// name resolution of the field's member, where the pattern binds it; one
// that names no field stays as written.
TEST_F(TokenExprTest, LocalsResolveAtTheirFields) {
  const TokenStream& names = lex("count other");
  Vec<Field> fields;
  for (const Token* t = names.begin(); t != names.end(); t = t->next()) {
    Field f;
    f.member = MemberUnraw::named(IdentUnraw(*t));
    fields.push_back(f);
  }
  Span count_field = names.begin()->span;
  // A field the arguments name bare keeps its own name, found at the field.
  fields[0].named_in_args = true;
  TokenStream out = run_ok(", .count + .missing");
  Span count_arg = out.begin()[1].span;
  Span missing_arg = out.begin()[3].span;
  resolve_shorthand_locals(out, locals, fields);
  EXPECT_EQ(out.begin()[1].text, "count");
  EXPECT_TRUE(resolved_at(out.begin()[1].span, count_arg, count_field));
  EXPECT_EQ(out.begin()[3].span, missing_arg);
  EXPECT_EQ(out.begin()[3].text, "missing");

  // Any other named field is the internal local, at the argument but
  // resolved at the mixed site, where the field pattern binds it.
  fields[0].named_in_args = false;
  TokenStream internal = run_ok(", .count + .missing");
  Span internal_arg = internal.begin()[1].span;
  Span internal_missing = internal.begin()[3].span;
  resolve_shorthand_locals(internal, locals, fields);
  EXPECT_EQ(internal.text(), text_of(", __self_count + missing"));
  EXPECT_TRUE(resolved_at(internal.begin()[1].span, internal_arg, ctx().mixed_site()));
  EXPECT_EQ(internal.begin()[3].span, internal_missing);

  // Positions resolve at the member of the tuple field.
  Vec<Field> tuple;
  tuple.push_back(Field());
  tuple[0].member = MemberUnraw::unnamed(0, Span::call_site());
  TokenStream positional = run_ok(", .0");
  Span arg = positional.begin()[1].span;
  resolve_shorthand_locals(positional, locals, tuple);
  EXPECT_TRUE(resolved_at_call_site(positional.begin()[1].span, arg));
}

TEST_F(TokenExprTest, BadPositionsFail) {
  const testing::ErrorCase cases[] = {
      {", .0u8", "expected unsuffixed integer", "0u8"},
      {", .4294967296", "number too large to fit in target type", "4294967296"},
      // An error inside a group ends the whole parse.
      {", f([.1i32])", "expected unsuffixed integer", "1i32"},
  };
  expect_errors(cases, [this](const char* input) { return run(input); });
  // The largest 32-bit position is fine.
  EXPECT_EQ(run_ok(", .4294967295").text(), text_of(", _4294967295"));
}

TEST_F(TokenExprTest, DeepNestingIsADiagnostic) {
  std::string source = ", ";
  for (int i = 0; i < 2 * kMaxDepth; ++i) source += "(";
  source += ".a";
  for (int i = 0; i < 2 * kMaxDepth; ++i) source += ")";
  Result<TokenStream> r = run(source);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), kTooDeepMessage);
}

}  // namespace
}  // namespace fx
