// Building the model: fields and members, container kinds, inheritance of
// the enum's display attributes, type-parameter use, and which error wins.
#include "derive/ast.h"

#include "syntax/parse.h"
#include "tests/support/testing.h"
#include "tokens/literal.h"

namespace fx {
namespace {

class AstTest : public testing::EngineTest {
 protected:
  // The message as the record now holds it (rewritten or not).
  static std::string message(const Display& d) {
    return std::string(string_literal_value(d.message_token).value_or("<not a string>"));
  }
};

TEST_F(AstTest, StructShapesAndMembers) {
  Input unit = model_ok("struct U;");
  ASSERT_TRUE(unit.struct_);
  EXPECT_TRUE(unit.struct_->fields.empty());
  EXPECT_EQ(container_kind_text(container_kind_from_struct(unit.struct_->item->fields)), "unit struct");

  Input tuple = model_ok("struct T(u8, pub String, Vec<u8>);");
  ASSERT_EQ(tuple.struct_->fields.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    const MemberUnraw& m = tuple.struct_->fields[i].member;
    EXPECT_FALSE(m.is_named());
    EXPECT_EQ(m.index(), i);
    EXPECT_EQ(m.span(), Span::call_site());
  }
  EXPECT_EQ(container_kind_text(container_kind_from_struct(tuple.struct_->item->fields)), "tuple struct");

  Input named = model_ok("struct N { pub path: String, r#type: u8 }");
  ASSERT_EQ(named.struct_->fields.size(), 2u);
  EXPECT_EQ(covered(named.struct_->fields[0].member.span()), "path");
  EXPECT_EQ(covered(named.struct_->fields[1].member.span()), "r#type");
  EXPECT_EQ(named.struct_->fields[1].member.text(), "type");
  EXPECT_EQ(container_kind_text(container_kind_from_struct(named.struct_->item->fields)), "struct");
  EXPECT_EQ(covered(named.struct_->ident->span), "N");
}

TEST_F(AstTest, VariantKinds) {
  Input e = model_ok("enum E { A, B(u8), C { x: u8 } }");
  ASSERT_TRUE(e.enum_);
  ASSERT_EQ(e.enum_->variants.size(), 3u);
  const char* kinds[] = {"unit variant", "tuple variant", "struct variant"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(container_kind_text(container_kind_from_variant(*e.enum_->variants[i].node)), kinds[i]);
  }
  EXPECT_TRUE(model_ok("enum Empty {}").enum_->variants.empty());
}

TEST_F(AstTest, EnumDisplayIsCopiedIntoVariantsWithoutTheirOwn) {
  Input e = model_ok(R"(
    #[error("failed: {0}")]
    enum E {
      A(u8),
      #[error("own")] B(u8),
      #[error(transparent)] C(std::io::Error),
      #[error(fmt = f)] D(u8),
      F { x: u8 },
    })");
  const Enum& en = *e.enum_;
  ASSERT_EQ(en.variants.size(), 5u);
  // The enum's own copy stays as written.
  EXPECT_EQ(message(*en.attrs.display), "failed: {0}");
  // A takes the message, rewritten against its own tuple field.
  ASSERT_TRUE(en.variants[0].attrs.display);
  EXPECT_EQ(message(*en.variants[0].attrs.display), "failed: {__display0}");
  EXPECT_EQ(en.variants[0].attrs.display->local_bindings.size(), 1u);
  // Variants with any display attribute of their own take nothing.
  EXPECT_EQ(message(*en.variants[1].attrs.display), "own");
  EXPECT_FALSE(en.variants[2].attrs.display);
  EXPECT_TRUE(en.variants[2].attrs.transparent);
  EXPECT_FALSE(en.variants[3].attrs.display);
  EXPECT_TRUE(en.variants[3].attrs.fmt);
  // F has named fields: {0} is a positional argument there, left as is.
  EXPECT_EQ(message(*en.variants[4].attrs.display), "failed: {0}");
  EXPECT_TRUE(en.variants[4].attrs.display->local_bindings.empty());
}

TEST_F(AstTest, EnumTransparentAndFmtAreInheritedToo) {
  Input t = model_ok("#[error(transparent)] enum E { A(std::io::Error), #[error(\"b\")] B }");
  EXPECT_TRUE(t.enum_->variants[0].attrs.transparent);
  EXPECT_FALSE(t.enum_->variants[1].attrs.transparent);
  Input none = model_ok("enum E { A, B(u8) }");
  for (const Variant& v : none.enum_->variants) {
    EXPECT_FALSE(v.attrs.display || v.attrs.transparent || v.attrs.fmt);
  }
}

TEST_F(AstTest, FieldsNamedBareInTheArguments) {
  // Any identifier of the arguments at any depth, raw or not, names a field;
  // `.name` shorthand and placeholders do not.
  Input s = model_ok(R"(#[error("{y}", f(r#code, [other]), .x, x.len())]
    struct S { code: u8, other: u8, x: u8, y: u8, z: u8 })");
  const bool expected[] = {true, true, true, false, false};
  ASSERT_EQ(s.struct_->fields.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(s.struct_->fields[i].member.text());
    EXPECT_EQ(s.struct_->fields[i].named_in_args, expected[i]);
  }
  Input only_shorthand = model_ok(R"(#[error("{}", .x + 1)] struct S { x: u8 })");
  EXPECT_FALSE(only_shorthand.struct_->fields[0].named_in_args);
  // A width or precision named in the format string is captured by the
  // formatting macro under that name; a `$` after a name outside a format
  // spec is text.
  Input spec = model_ok(R"(#[error("{v:>width$} {:.prec$} {w}$ n$ {{m$}}", 1.5)]
    struct S { v: u8, width: usize, prec: usize, w: u8, n: u8, m: u8 })");
  const bool in_spec[] = {false, true, true, false, false, false};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(spec.struct_->fields[i].member.text());
    EXPECT_EQ(spec.struct_->fields[i].named_in_args, in_spec[i]);
  }

  // Per variant, against the message that applies to it: its own, or the
  // enum's copy.
  Input e = model_ok(R"(#[error("{}", code)] enum E {
      A { code: u8 },
      #[error("{}", .code)] B { code: u8 },
      #[error(fmt = show)] C { code: u8 },
    })");
  ASSERT_EQ(e.enum_->variants.size(), 3u);
  EXPECT_TRUE(e.enum_->variants[0].fields[0].named_in_args);
  EXPECT_FALSE(e.enum_->variants[1].fields[0].named_in_args);
  EXPECT_FALSE(e.enum_->variants[2].fields[0].named_in_args);
}

TEST_F(AstTest, TypeParameterUse) {
  Input s = model_ok(
      "struct S<'a, T, const N: usize> { a: T, b: Option<T>, c: &'a T, d: [u8; N], e: String, f: T::Assoc }");
  const auto& f = s.struct_->fields;
  ASSERT_EQ(f.size(), 6u);
  bool expected[] = {true, true, false, false, false, true};
  for (size_t i = 0; i < f.size(); ++i) {
    EXPECT_EQ(f[i].uses_type_param, expected[i]) << i;
  }
}

TEST_F(AstTest, UnionIsRefusedOverTheWholeItem) {
  Result<Input> r = model("#[derive(Debug)] pub union U { a: u8, b: u16 }");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "union as errors are not supported");
  EXPECT_EQ(covered(r.error()), "#[derive(Debug)] pub union U { a: u8, b: u16 }");
}

TEST_F(AstTest, FirstErrorInModelOrderWins) {
  struct Row {
    const char* source;
    const char* message;
    const char* covered;
  };
  const Row rows[] = {
      // The earlier field's attribute error is the one reported.
      {"struct S { #[source] #[source] a: E, #[from] #[from] b: E }", "duplicate #[source] attribute",
       "#[source]"},
      // The struct's own attributes come before its fields'.
      {"#[error(\"a\")] #[error(\"b\")] struct S { #[from] #[from] b: E }",
       "only one #[error(...)] attribute is allowed", "#[error(\"b\")]"},
      // The enum's attributes, then each variant's, then its fields'.
      {"#[source = x] enum E { #[error] A }", "unexpected token in attribute", "="},
      {"enum E { #[error] A, B(#[source(x)] u8) }",
       "expected attribute arguments in parentheses: #[error(...)]", "error"},
      {"enum E { A(#[backtrace] #[backtrace] u8), #[error] B }", "duplicate #[backtrace] attribute",
       "#[backtrace]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    Result<Input> r = model(row.source);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), row.message);
    EXPECT_EQ(covered(r.error()), row.covered);
  }
}

}  // namespace
}  // namespace fx
