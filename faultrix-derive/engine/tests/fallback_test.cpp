// The output after a failed expansion: the compile error, then the minimal
// error-trait and Display impls, for plain, generic and union items.
#include "derive/fallback.h"

#include "derive/ast.h"
#include "syntax/parse.h"
#include "tests/support/golden.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

class FallbackTest : public testing::EngineTest {
 protected:
  // The diagnostic that model building raises for the item.
  Diagnostic model_error(const tree::DeriveInput& item) {
    Result<Input> r = Input::from_parsed(item);
    if (r.ok()) {
      ADD_FAILURE() << "the model was built";
      return Diagnostic::at(Span::call_site(), "<none>");
    }
    return r.take_error();
  }
};

// The compile error, then both impls: in golden/fallback_impls.rs.
TEST_F(FallbackTest, Impls) {
  const char* const items[] = {
      "#[error(\"a\")] #[error(\"b\")] pub struct S { x: u8 }",
      // Defaults are dropped from the impl's parameters; the item's own
      // predicates come first, the Debug predicate after them.
      "#[error] struct S<'a, T: Clone + 'a, const N: usize = 3> where T: Send { x: &'a T }",
      // A trailing comma the user wrote is not doubled.
      "#[error] struct S<T> where T: Send, T: Sync, { x: T }",
      // A where clause without predicates is as good as none.
      "#[error] struct S<T> where { x: T }",
      "#[error] enum E<T> where T: Copy { A(T) }",
      // A union never becomes a model; the impls are written all the same.
      "union U<T: Copy> { a: T, b: u8 }",
  };
  testing::Golden golden("fallback_impls");
  for (const char* source : items) {
    SCOPED_TRACE(source);
    const tree::DeriveInput& item = parse(source);
    golden.expect(source, fallback::expand(item, model_error(item)));
  }
  Diagnostic union_error = model_error(parse("union U { a: u8 }"));
  EXPECT_EQ(union_error.message(), "union as errors are not supported");
}

// The template's own tokens sit at the call site; the type name keeps the
// user's location (resolved at the call site) and the error its own spans.
TEST_F(FallbackTest, Spans) {
  const tree::DeriveInput& item = parse("#[error] struct Named(u8);");
  Diagnostic error = model_error(item);
  TokenStream out = fallback::expand(item, error);
  const Token* begin = out.begin();
  const Token* end = out.end();
  // The compile error: two tokens at the start span, then the group.
  ASSERT_GE(out.entry_count(), 4u);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(begin[i].span, error.start) << i;
  EXPECT_EQ(begin[2].span, error.end);
  EXPECT_EQ(covered(error), "error");

  int names = 0;
  int others = 0;
  for (const Token* t = begin + 2 + 1 + begin[2].len; t != end; ++t) {
    if (t->is_ident("Named")) {
      ++names;
      EXPECT_EQ(covered(t->span), "Named");
      EXPECT_NE(t->span, item.ident->span);
    } else if (t->is_ident("__formatter")) {
      EXPECT_EQ(ctx().entry(t->span).kind, Context::SpanEntry::Kind::MixedSite);
    } else {
      ++others;
      EXPECT_TRUE(t->span.is_call_site()) << t->text;
    }
  }
  // Twice in the error-trait impl, once in the Display impl.
  EXPECT_EQ(names, 3);
  EXPECT_GT(others, 0);
}

}  // namespace
}  // namespace fx
