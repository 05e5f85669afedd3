// Code generated for enums: the worked three-impl example, one arm per
// variant for `source`, `provide` and `Display`, the `From` impls, and the
// spans of forwarding and conversion code.
#include <memory>
#include <vector>

#include "derive/ast.h"
#include "derive/expand.h"
#include "syntax/parse.h"
#include "tests/support/golden.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

class ExpandEnumTest : public testing::EngineTest {
 protected:
  TokenStream expand(std::string_view source) {
    const Input* input = kept_model(source);
    if (input == nullptr) return TokenStream();
    if (!input->enum_) {
      ADD_FAILURE() << "not an enum";
      return TokenStream();
    }
    return impl_enum(*input->enum_);
  }
  const Enum& model() const { return *last_model().enum_; }
};

// The expected impls are in golden/expand_enum_impl_shapes.rs.
TEST_F(ExpandEnumTest, ImplShapes) {
  const char* const items[] = {
      // The worked example: an error impl with one source arm a variant, a
      // Display impl with one arm a variant, one From impl a #[from] field.
      "enum E<T> { #[error(\"io\")] Io(#[from] std::io::Error), #[error(\"other {0}\")] Other(T) }",
      // Without variants: nothing to match but `*self`.
      "enum Never {}",
  };
  testing::Golden golden("expand_enum_impl_shapes");
  for (const char* item : items) {
    SCOPED_TRACE(item);
    golden.expect(item, expand(item));
  }
}

TEST_F(ExpandEnumTest, SourceArms) {
  TokenStream out = expand(R"(
    #[error("e")]
    enum E<T> {
      Unit,
      Named { #[source] cause: T, code: u8 },
      Optional(#[from] Option<Box<dyn std::error::Error + Send + Sync>>),
      ByName { source: std::io::Error },
      #[error(transparent)] Forward(T),
      Plain(u8),
    })");
  // The error impl: its bounds in variant order, the Self pair last, and
  // one source arm a variant; in golden/expand_enum_source_arms.rs.
  std::vector<TokenStream> impls = items(out);
  ASSERT_EQ(impls.size(), 3u) << out.text();
  testing::Golden("expand_enum_source_arms").expect("error impl", impls[0]);
}

TEST_F(ExpandEnumTest, NoSourceOrProvideMethodWithoutSourcesAndBacktraces) {
  TokenStream out = expand("enum E { #[error(\"a\")] A(u8), #[error(\"b\")] B { x: String } }");
  EXPECT_TRUE(method(out, "source").empty());
  EXPECT_TRUE(macro_call(out, "provide_method").empty());
  EXPECT_NE(out.text().find(text_of("impl ::faultrix::__private21::Error for E {}")), std::string::npos);
}

TEST_F(ExpandEnumTest, NoDisplayImplWithoutAnyMessage) {
  TokenStream out = expand("enum E { A(#[source] std::io::Error), #[error(transparent)] B(X) }");
  EXPECT_EQ(out.text().find("Display for"), std::string::npos) << out.text();
  EXPECT_FALSE(method(out, "source").empty());
}

TEST_F(ExpandEnumTest, ProvideArms) {
  TokenStream out = expand(R"(
    #[error("e")]
    enum E {
      NoBacktrace(u8),
      ByType { source: Inner, backtrace: Backtrace },
      OptionalSource { source: Option<Inner>, backtrace: std::backtrace::Backtrace },
      Both { #[source] #[backtrace] inner: Inner },
      Marked { #[source] s: Inner, #[backtrace] bt: Option<Backtrace> },
      Alone(Backtrace),
      SourceOfBacktraceType { #[source] bt: my::Backtrace },
      Aliased(#[backtrace] Trace),
    })");
  // In golden/expand_enum_provide_arms.rs.
  testing::Golden("expand_enum_provide_arms").expect("provide method", macro_call(out, "provide_method"));
}

TEST_F(ExpandEnumTest, NoProvideWhereTheHostCannotCompileIt) {
  ctx().set_can_provide(false);
  TokenStream out = expand("enum E { #[error(\"a\")] A { #[from] source: Inner, backtrace: Backtrace } }");
  EXPECT_TRUE(macro_call(out, "provide_method").empty());
  EXPECT_FALSE(method(out, "source").empty());
  // The conversion still captures a backtrace; only offering it is gated.
  // In golden/expand_enum_no_provide.rs.
  std::vector<TokenStream> impls = items(out);
  ASSERT_EQ(impls.size(), 3u) << out.text();
  testing::Golden("expand_enum_no_provide").expect("From impl", impls[2]);
}

TEST_F(ExpandEnumTest, DisplayArms) {
  TokenStream out = expand(R"(
    enum E<T, U> {
      #[error("unit")] Unit,
      #[error("{x:?} and {y}")] Named { x: T, y: U, z: T },
      #[error(fmt = path::to::show)] Custom { r#type: T, other: u8 },
      #[error(fmt = Self::show)] CustomTuple(T, u8),
      #[error(transparent)] Forward(U),
      #[error("{self}")] Recursive,
      #[error("{}", .code + code)] Bare { code: u8, Some: u8 },
      #[error("{}", .Some)] Shorthand { Some: u8 },
    })");
  // The Display impl, in golden/expand_enum_display_arms.rs: only messages
  // and transparent variants bound it (fmt functions state their own
  // requirements), and every variant has its arm.
  std::vector<TokenStream> impls = items(out);
  ASSERT_EQ(impls.size(), 2u) << out.text();
  testing::Golden("expand_enum_display_arms").expect("Display impl", impls[1]);
}

TEST_F(ExpandEnumTest, FromImplsInVariantOrder) {
  TokenStream out = expand(R"(
    enum E<'a> {
      #[error("a")] A(#[from] std::io::Error),
      #[error("b")] B(&'a str),
      #[error("c")] C { #[from] source: Option<std::fmt::Error>, #[backtrace] trace: Option<Backtrace> },
      #[error("d")] D { #[from] #[backtrace] source: Traced },
    })");
  // After the error and Display impls, the From impls in variant order; in
  // golden/expand_enum_from_impls.rs. A #[from] field that is its own
  // backtrace captures none. Last, the check of C's backtrace field.
  std::vector<TokenStream> impls = items(out);
  ASSERT_EQ(impls.size(), 6u) << out.text();
  TokenStream from_impls;
  for (size_t i = 2; i < 5; ++i) from_impls.append(impls[i]);
  testing::Golden("expand_enum_from_impls").expect("From impls", from_impls);
  EXPECT_TOKENS(impls[5],
                "const _: () = <Option<Backtrace> as ::faultrix::__private21::BacktraceField>::CHECK;");
}

TEST_F(ExpandEnumTest, SpansOfForwardingAndConversion) {
  TokenStream out = expand(R"(
    enum E {
      #[error(transparent)] Forward(Inner),
      #[error("o")] Opt { #[source] cause: Option<Inner> },
      #[error("f")] Conv(#[from] Other),
    })");
  const Enum& e = model();
  TokenStream source = method(out, "source");

  const Token* forward = find(source, "source", 1);  // Error::source(...)
  ASSERT_NE(forward, nullptr);
  // At the keyword, resolved at the call site: the runtime path must not
  // follow the edition of the user's tokens.
  EXPECT_EQ(covered(forward->span), "transparent");
  EXPECT_TRUE(resolved_at_call_site(forward->span, e.variants[0].attrs.transparent->span));
  EXPECT_EQ(forward[1].span, forward->span) << "the argument group";
  const Token* root = forward - 9;  // ::faultrix::__private21::Error::source
  ASSERT_TRUE(root->is_ident("faultrix"));
  EXPECT_TRUE(resolved_at_call_site(root->span, e.variants[0].attrs.transparent->span));
  // The local, inside the source wrapper, keeps the call site, as in the
  // arm's pattern: a user span of another hygiene context would not name
  // the binding. The wrapper is at the keyword too.
  const Token* wrapper = find(source, "Source");
  ASSERT_NE(wrapper, nullptr);
  EXPECT_TRUE(resolved_at_call_site(wrapper->span, e.variants[0].attrs.transparent->span));
  EXPECT_TRUE(wrapper[1].is_group(Delimiter::Brace));
  // `{ 0: transparent }`
  EXPECT_TRUE(wrapper[4].is_ident("transparent"));
  EXPECT_TRUE(wrapper[4].span.is_call_site());
  EXPECT_TRUE(find(source, "__private21", 2)->span.is_call_site());

  EXPECT_EQ(covered(find(source, "as_ref")->span), "cause");
  EXPECT_EQ(covered(find(source, "?")->span), "cause");
  // `.as_dyn_error()` of the optional source, and its wrapper: at its
  // #[source] attribute, resolved at the call site, so that a source that is
  // not an error is reported there.
  EXPECT_TRUE(resolved_at_call_site(find(source, "as_dyn_error", 1)->span,
                                    e.variants[1].fields[0].attrs.source->span));
  EXPECT_TRUE(
      resolved_at_call_site(find(source, "Source", 1)->span, e.variants[1].fields[0].attrs.source->span));
  // Of the #[from] field: at the #[from] attribute.
  EXPECT_TRUE(
      resolved_at_call_site(find(source, "as_dyn_error", 2)->span, e.variants[2].fields[0].attrs.from->span));

  // The From impl: at the #[from] attribute, resolved at the call site.
  Span from = e.variants[2].fields[0].attrs.from->span;
  EXPECT_TRUE(resolved_at_call_site(find(out, "From")->span, from));
  EXPECT_TRUE(resolved_at_call_site(find(out, "impl", 2)->span, from));
  EXPECT_TRUE(resolved_at_call_site(find(out, "automatically_derived", 2)->span, from));
  const Token* fn = find(out, "fn", 2);
  ASSERT_NE(fn, nullptr);
  EXPECT_TRUE(fn->span.is_call_site()) << "the function's own tokens are call-site";
  EXPECT_TRUE(resolved_at_call_site(fn[3].span, from)) << "fn from(source: ...)";
  EXPECT_EQ(covered(find(out, "Conv", 2)->span), "Conv") << "the variant keeps its own name";
}

TEST_F(ExpandEnumTest, SpansOfProvideForwarding) {
  TokenStream out = expand(R"(
    enum E {
      #[error("a")] ByType { cause: Option<Inner>, #[source] sauce: Inner, backtrace: Backtrace },
      #[error("b")] Both { #[source] #[backtrace] inner: Inner },
    })");
  TokenStream provide = macro_call(out, "provide_method");
  // The forwarding statement points at the source field, so that a source
  // type without `provide` is reported there; the names it is handed keep
  // the call site, like the pattern that binds them.
  const Token* forward = find(provide, "faultrix_provide");
  ASSERT_NE(forward, nullptr);
  EXPECT_EQ(covered(forward->span), "sauce");
  EXPECT_EQ(covered(forward[-1].span), "sauce") << "the dot";
  EXPECT_EQ(covered(forward[1].span), "sauce") << "the argument group";
  EXPECT_TRUE(forward[2].is_ident("request"));
  EXPECT_TRUE(forward[2].span.is_call_site());
  EXPECT_TRUE(forward[-2].is_ident("source"));
  EXPECT_TRUE(forward[-2].span.is_call_site());
  // The variant's own backtrace is offered with call-site tokens.
  const Token* own = find(provide, "provide_backtrace");
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->span.is_call_site());
  // A source that is its own backtrace: the forwarding points at it.
  const Token* both = find(provide, "faultrix_provide", 1);
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(covered(both->span), "inner");
}

}  // namespace
}  // namespace fx
