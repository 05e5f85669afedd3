// Field roles: which field is the From field, the source and the
// backtrace, the spans given to a source, and what an enum has as a whole.
#include "derive/prop.h"

#include "derive/ast.h"
#include "syntax/parse.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

// Each test builds a whole input from source text and asks its model for fields, so parsing of
// attributes and types is exercised on the way.
class PropTest : public testing::EngineTest {
 protected:
  Input build(std::string_view source) { return model_ok(source); }
  // The text of a field's member ("a", "0"), or "-" for none.
  static std::string name(const Field* f) {
    // A missing field becomes a string too, so tables can state "none" in the same column as a
    // member name and failures print both sides.
    return f == nullptr ? std::string("-") : std::string(f->member.text());
  }
};

TEST_F(PropTest, RolesOfStructFields) {
  // Fields are named by member: the identifier for named fields, the index for tuple fields.
  struct Case {
    const char* source;
    const char* from;
    const char* source_field;
    const char* backtrace;
    const char* distinct_backtrace;
  };
  // A From field is also the source unless a `#[source]` comes before it, so `#[from] b` alone
  // answers `b` twice. The name `source` counts only when no field carries either attribute.
  const Case cases[] = {
      {"struct S { source: E }", "-", "source", "-", "-"},
      {"struct S { #[source] a: E, source: E }", "-", "a", "-", "-"},
      // An attribute anywhere beats the name.
      {"struct S { source: E, #[from] b: E }", "b", "b", "-", "-"},
      // The earlier of #[source] and #[from] is the source.
      {"struct S { #[source] a: E, #[from] b: E }", "b", "a", "-", "-"},
      {"struct S { #[from] a: E, #[source] b: E }", "a", "a", "-", "-"},
      // The name is compared as written.
      {"struct S { r#source: E }", "-", "-", "-", "-"},
      {"struct S(E, E);", "-", "-", "-", "-"},
      {"struct S(#[source] E, E);", "-", "0", "-", "-"},
      {"struct S(E, #[from] E);", "1", "1", "-", "-"},
      // Backtrace: an explicit mark beats a type, the first type wins.
      {"struct S { a: Backtrace, b: Backtrace }", "-", "-", "a", "a"},
      {"struct S { a: u8, b: «std::backtrace::Backtrace» }", "-", "-", "b", "b"},
      {"struct S { a: Backtrace, #[backtrace] b: Backtrace }", "-", "-", "b", "b"},
      {"struct S { a: Option<Backtrace> }", "-", "-", "-", "-"},
      {"struct S { #[backtrace] a: Option<Backtrace> }", "-", "-", "a", "a"},
      // The From field that is also the backtrace is not a distinct one.
      {"struct S { #[from] #[backtrace] a: E }", "a", "a", "a", "-"},
      {"struct S { #[from] a: E, b: std::backtrace::Backtrace }", "a", "a", "b", "b"},
      {"struct S(#[from] E, Backtrace);", "0", "0", "1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Input in = build(c.source);
    // Stops the test if the input was not read as a struct, because the next line dereferences it.
    ASSERT_TRUE(in.struct_);
    const Struct& s = *in.struct_;
    EXPECT_EQ(name(s.from_field()), c.from);
    EXPECT_EQ(name(s.source_field()), c.source_field);
    EXPECT_EQ(name(s.backtrace_field()), c.backtrace);
    // Differs from the backtrace only when that field is also the From field, in which case there
    // is no distinct one.
    EXPECT_EQ(name(s.distinct_backtrace_field()), c.distinct_backtrace);
  }
}

TEST_F(PropTest, VariantsAskTheSameQuestions) {
  Input in =
      build("enum E { A { #[from] a: E, b: Backtrace }, B(#[source] E, #[backtrace] E), C { source: E } }");
  ASSERT_TRUE(in.enum_);
  // A finds its backtrace by type. B has a source but no From field, and its backtrace comes from
  // the mark alone, since `E` is not a backtrace type. C relies on the field name.
  const auto& v = in.enum_->variants;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(name(v[0].from_field()), "a");
  EXPECT_EQ(name(v[0].source_field()), "a");
  EXPECT_EQ(name(v[0].distinct_backtrace_field()), "b");
  EXPECT_EQ(name(v[1].from_field()), "-");
  EXPECT_EQ(name(v[1].source_field()), "0");
  EXPECT_EQ(name(v[1].backtrace_field()), "1");
  EXPECT_EQ(name(v[2].source_field()), "source");
  EXPECT_EQ(name(v[2].backtrace_field()), "-");
}

TEST_F(PropTest, BacktraceTypes) {
  struct Case {
    const char* ty;
    bool is_backtrace;
  };
  // What counts is the last path segment: it must read exactly `Backtrace` and have no arguments.
  // Whatever comes before it, a module or a qualified self, makes no difference, while a wrapper
  // such as `&` or parentheses does.
  const Case cases[] = {
      {"Backtrace", true},
      {"std::backtrace::Backtrace", true},
      {"::std::backtrace::Backtrace", true},
      {"my::Backtrace", true},
      {"<T as Tr>::Backtrace", true},
      {"Backtrace<T>", false},
      {"Option<Backtrace>", false},
      {"&Backtrace", false},
      {"(Backtrace)", false},
      {"Backtraces", false},
      {"Backtrace::Inner", false},
      {"r#Backtrace", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ty);
    Input in = build(std::string("struct S { a: ") + c.ty + " }");
    ASSERT_TRUE(in.struct_);
    const Field& f = in.struct_->fields.at(0);
    // The field's method and the free function on its type must give the same answer.
    EXPECT_EQ(f.is_backtrace(), c.is_backtrace);
    EXPECT_EQ(type_is_backtrace(*f.ty), c.is_backtrace);
  }
}

TEST_F(PropTest, SourceSpan) {
  Input in = build("struct S { #[source] a: E, #[from] b: E, #[source] #[from] c: E, d: E }");
  const auto& f = in.struct_->fields;
  // This host cannot join spans: the attribute's identifier stands in.
  EXPECT_EQ(covered(f[0].source_span()), "source");
  EXPECT_EQ(covered(f[1].source_span()), "from");
  // With both attributes present `#[source]` gives the span. It is compared as a span, so it must
  // be that attribute's own.
  EXPECT_EQ(f[2].source_span(), f[2].attrs.source->span);
  EXPECT_EQ(covered(f[3].source_span()), "d");
  Input tuple = build("struct S(E);");
  // A tuple field has neither an attribute nor a name to point at here, so the call site is used.
  EXPECT_EQ(tuple.struct_->fields[0].source_span(), Span::call_site());
}

TEST_F(PropTest, EnumWideQuestions) {
  struct Case {
    const char* source;
    bool has_source;
    bool has_display;
    bool has_backtrace;
  };
  // Source and backtrace need just one variant that has them, and a transparent variant counts as
  // having a source. Display is true if the enum has its own `#[error]`, if one variant has a
  // format, or if all variants are transparent. One transparent variant beside a plain `B(u8)` is
  // therefore not enough, while the empty enum passes because it has no variant that fails.
  const Case cases[] = {
      {"enum E {}", false, true, false},
      {"enum E { A, B(u8) }", false, false, false},
      {"enum E { #[error(transparent)] A(E), #[error(transparent)] B(E) }", true, true, false},
      {"enum E { #[error(transparent)] A(E), B(u8) }", true, false, false},
      {"#[error(transparent)] enum E { A(E) }", true, true, false},
      {"#[error(\"x\")] enum E { A }", false, true, false},
      {"#[error(fmt = f)] enum E { A }", false, true, false},
      {"enum E { #[error(fmt = f)] A, B }", false, true, false},
      {"enum E { A { source: E }, B }", true, false, false},
      {"enum E { A, B(#[from] E) }", true, false, false},
      {"enum E { A, B(Backtrace) }", false, false, true},
      {"enum E { A, B { #[backtrace] t: Option<Backtrace> } }", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Input in = build(c.source);
    ASSERT_TRUE(in.enum_);
    EXPECT_EQ(in.enum_->has_source(), c.has_source);
    // An answer of true does not mean that each variant has a format: in `#[error(fmt = f)] A, B`
    // the second has none.
    EXPECT_EQ(in.enum_->has_display(), c.has_display);
    EXPECT_EQ(in.enum_->has_backtrace(), c.has_backtrace);
  }
}

}  // namespace
}  // namespace fx
