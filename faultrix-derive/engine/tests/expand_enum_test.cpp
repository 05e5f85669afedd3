// Code generated for enums: the worked three-impl example, one arm per
// variant for `source`, `provide` and `Display`, the `From` impls, and the
// spans of forwarding and conversion code.
#include <memory>
#include <vector>

#include "derive/ast.h"
#include "derive/expand.h"
#include "syntax/parse.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

constexpr const char* kProvideSig = "provide_method! { self, request, { #[allow(deprecated)] match self {";
constexpr const char* kSourceSig =
    "fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::__private21::Error + 'static)> "
    "{ #[allow(deprecated)] match self {";
constexpr const char* kFmtSig =
    "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {";
constexpr const char* kMatchAllow =
    "#[allow(unused_variables, deprecated, non_snake_case, clippy::used_underscore_binding)]";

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

TEST_F(ExpandEnumTest, WorkedExampleWithThreeImpls) {
  TokenStream out =
      expand("enum E<T> { #[error(\"io\")] Io(#[from] std::io::Error), #[error(\"other {0}\")] Other(T) }");
  EXPECT_TOKENS(out, R"(
    #[allow(unused_qualifications)] #[automatically_derived]
    impl<T> ::faultrix::__private21::Error for E<T> where Self: ::core::fmt::Debug + ::core::fmt::Display {
      fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::__private21::Error + 'static)> {
       
        #[allow(deprecated)]
        match self {
          E::Io {0: source, ..} => ::core::option::Option::Some(::faultrix::__private21::Source { 0: source }.as_dyn_error()),
          E::Other {..} => ::core::option::Option::None,
        }
      }
    }
    #[allow(unused_qualifications)] #[automatically_derived]
    impl<T> ::core::fmt::Display for E<T> where T: ::core::fmt::Display {
      fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
       
        #[allow(unused_variables, deprecated, non_snake_case, clippy::used_underscore_binding)]
        match self {
          E::Io(_0) => __formatter.write_str("io"),
          E::Other(_0) => match (_0,) {
            (__display0,) => ::core::write!(__formatter, "other {__display0}")
          },
        }
      }
    }
    #[allow(deprecated, unused_qualifications,)] #[automatically_derived]
    impl<T> ::core::convert::From<std::io::Error> for E<T> {
      #[allow(clippy::redundant_field_names)]
      fn from(source: std::io::Error) -> Self { E::Io { 0: source, } }
    }
  )");
}

TEST_F(ExpandEnumTest, EnumWithoutVariants) {
  EXPECT_TOKENS(expand("enum Never {}"), std::string(R"(
    #[allow(unused_qualifications)] #[automatically_derived]
    impl ::faultrix::__private21::Error for Never {}
    #[allow(unused_qualifications)] #[automatically_derived]
    impl ::core::fmt::Display for Never { )") +
                                             kFmtSig + " " + kMatchAllow + " match *self {} } }");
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
  EXPECT_TOKENS(method(out, "source"), std::string(kSourceSig) + R"(
      E::Unit {..} => ::core::option::Option::None,
      E::Named {cause: source, ..} => ::core::option::Option::Some(::faultrix::__private21::Source { 0: source }.as_dyn_error()),
      E::Optional {0: source, ..} => ::core::option::Option::Some(::faultrix::__private21::Source { 0: source.as_ref()? }.as_dyn_error()),
      E::ByName {source: source, ..} => ::core::option::Option::Some(::faultrix::__private21::NamedSource { 0: source }.as_dyn_error()),
      E::Forward {0: transparent} => ::faultrix::__private21::Error::source(::faultrix::__private21::Source { 0: transparent }.as_dyn_error()),
      E::Plain {..} => ::core::option::Option::None,
    } })");
  // Bounds in variant order, the Self pair last.
  std::string text(out.text());
  EXPECT_NE(text.find(text_of("impl<T> ::faultrix::__private21::Error for E<T> where "
                              "T: ::faultrix::__private21::Error + 'static + ::faultrix::__private21::Error, "
                              "Self: ::core::fmt::Debug + ::core::fmt::Display")),
            std::string::npos)
      << text;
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
  EXPECT_TOKENS(macro_call(out, "provide_method"), std::string(kProvideSig) + R"(
      E::NoBacktrace {..} => {}
      E::ByType { backtrace: backtrace, source: source, .. } => {
        use ::faultrix::__private21::FaultrixProvide as _;
        source.faultrix_provide(request);
        ::faultrix::__private21::provide_backtrace!(request, backtrace);
      }
      E::OptionalSource { backtrace: backtrace, source: source, .. } => {
        use ::faultrix::__private21::FaultrixProvide as _;
        if let ::core::option::Option::Some(source) = source { source.faultrix_provide(request); }
        ::faultrix::__private21::provide_backtrace!(request, backtrace);
      }
      E::Both {inner: source, ..} => {
        use ::faultrix::__private21::FaultrixProvide as _;
        source.faultrix_provide(request);
      }
      E::Marked {bt: backtrace, ..} => {
        if let ::core::option::Option::Some(backtrace) = backtrace {
          ::faultrix::__private21::provide_backtrace!(request, backtrace);
        }
      }
      E::Alone {0: backtrace, ..} => {
        ::faultrix::__private21::provide_backtrace!(request, backtrace);
      }
      E::SourceOfBacktraceType {bt: source, ..} => {
        use ::faultrix::__private21::FaultrixProvide as _;
        source.faultrix_provide(request);
      }
      E::Aliased {0: backtrace, ..} => {
        if let ::core::option::Option::Some(backtrace) =
          ::faultrix::__private21::BacktraceField::as_backtrace(backtrace)
        {
          ::faultrix::__private21::provide_backtrace!(request, backtrace);
        }
      }
    } } })");
}

TEST_F(ExpandEnumTest, NoProvideWhereTheHostCannotCompileIt) {
  ctx().set_can_provide(false);
  TokenStream out = expand("enum E { #[error(\"a\")] A { #[from] source: Inner, backtrace: Backtrace } }");
  EXPECT_TRUE(macro_call(out, "provide_method").empty());
  EXPECT_FALSE(method(out, "source").empty());
  EXPECT_NE(out.text().find(text_of("E::A { source: source, backtrace: ::core::convert::From::from("
                                    "::faultrix::__private21::Backtrace::capture()), }")),
            std::string::npos)
      << out.text();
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
  EXPECT_TOKENS(method(out, "fmt"), std::string(kFmtSig) + " " + kMatchAllow + R"( match self {
      E::Unit {} => __formatter.write_str("unit"),
      E::Named { x: __self_x, y: __self_y, z: __self_z } => match (__self_x, __self_y,) {
        (__field_x, __display_y,) => ::core::write!(__formatter, "{__field_x:?} and {__display_y}")
      },
      E::Custom { r#type: __self_type, other: __self_other } =>
        path::to::show(__self_type, __self_other, __formatter),
      E::CustomTuple(_0, _1) => Self::show(_0, _1, __formatter),
      E::Forward(_0) => ::core::fmt::Display::fmt(_0, __formatter),
      E::Recursive {} => {
        #[warn(unconditional_recursion)] fn _fmt() { _fmt() }
        ::core::write!(__formatter, "{self}")
      },
      E::Bare { code, Some: __self_Some } => ::core::write!(__formatter, "{}", code + code),
      E::Shorthand { Some: __self_Some } => ::core::write!(__formatter, "{}", __self_Some),
    } })");
  // Only messages and transparent variants bound the Display impl; fmt
  // functions state their own requirements.
  EXPECT_NE(out.text().find(text_of("impl<T, U> ::core::fmt::Display for E<T, U> where "
                                    "T: ::core::fmt::Debug, U: ::core::fmt::Display")),
            std::string::npos)
      << out.text();
}

TEST_F(ExpandEnumTest, FromImplsInVariantOrder) {
  TokenStream out = expand(R"(
    enum E<'a> {
      #[error("a")] A(#[from] std::io::Error),
      #[error("b")] B(&'a str),
      #[error("c")] C { #[from] source: Option<std::fmt::Error>, #[backtrace] trace: Option<Backtrace> },
      #[error("d")] D { #[from] #[backtrace] source: Traced },
    })");
  std::string text(out.text());
  const char* lints =
      "#[allow(deprecated, unused_qualifications, clippy::elidable_lifetime_names, "
      "clippy::needless_lifetimes,)] #[automatically_derived] ";
  std::string a = text_of(std::string(lints) + R"(
    impl<'a> ::core::convert::From<std::io::Error> for E<'a> {
      #[allow(clippy::redundant_field_names)]
      fn from(source: std::io::Error) -> Self { E::A { 0: source, } }
    })");
  std::string c = text_of(std::string(lints) + R"(
    impl<'a> ::core::convert::From<std::fmt::Error> for E<'a> {
      #[allow(clippy::redundant_field_names)]
      fn from(source: std::fmt::Error) -> Self {
        E::C {
          source: ::core::option::Option::Some(source),
          trace: ::core::option::Option::Some(::faultrix::__private21::Backtrace::capture()),
        }
      }
    })");
  // The #[from] field is its own backtrace: nothing is captured here.
  std::string d = text_of(std::string(lints) + R"(
    impl<'a> ::core::convert::From<Traced> for E<'a> {
      #[allow(clippy::redundant_field_names)]
      fn from(source: Traced) -> Self { E::D { source: source, } }
    })");
  size_t pa = text.find(a), pc = text.find(c), pd = text.find(d);
  ASSERT_NE(pa, std::string::npos) << text;
  ASSERT_NE(pc, std::string::npos) << text;
  ASSERT_NE(pd, std::string::npos) << text;
  EXPECT_LT(pa, pc);
  EXPECT_LT(pc, pd);
  EXPECT_EQ(pd + d.size(), text.size()) << "the From impls come last";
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
