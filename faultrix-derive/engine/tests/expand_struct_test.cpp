// Code generated for structs: the impl shapes, the inferred bounds, the
// `provide` forms and the spans that errors in generated code point at.
#include <memory>
#include <vector>

#include "derive/ast.h"
#include "derive/expand.h"
#include "syntax/parse.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

constexpr const char* kErrorImpl = "#[allow(unused_qualifications)] #[automatically_derived] impl";
constexpr const char* kSourceSig =
    "fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::__private21::Error + 'static)> "
    "{ use ::faultrix::__private21::AsDynError as _;";
constexpr const char* kDisplayImpl = "#[allow(unused_qualifications)] #[automatically_derived] impl";
constexpr const char* kFmtSig =
    "{ #[allow(non_snake_case, clippy::used_underscore_binding)] "
    "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {";
constexpr const char* kProvideSig = "provide_method! { self, request, {";

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) {
    out += p;
    out += ' ';
  }
  return out;
}

class ExpandStructTest : public testing::EngineTest {
 protected:
  // Parses, builds the model and generates; the parsed item and the model
  // stay alive in the fixture so spans and records can be inspected.
  TokenStream expand(std::string_view source) {
    const Input* input = kept_model(source);
    if (input == nullptr) return TokenStream();
    if (!input->struct_) {
      ADD_FAILURE() << "not a struct";
      return TokenStream();
    }
    return impl_struct(*input->struct_);
  }
  const Struct& model() const { return *last_model().struct_; }
};

TEST_F(ExpandStructTest, ImplShapes) {
  struct Case {
    const char* item;
    std::string expected;
  };
  const Case cases[] = {
      {"#[error(transparent)] struct W(Inner);",
       cat({kErrorImpl, "::faultrix::__private21::Error for W {", kSourceSig,
            "::faultrix::__private21::Error::source(::faultrix::__private21::Source { 0: &self.0 "
            "}.as_dyn_error()) "
            "} }",
            kDisplayImpl, "::core::fmt::Display for W", kFmtSig,
            "::core::fmt::Display::fmt(&self.0, __formatter) } }"})},
      {"#[error(\"failed\")] struct E { #[source] cause: C, other: u8 }",
       cat({kErrorImpl, "::faultrix::__private21::Error for E {", kSourceSig,
            "::core::option::Option::Some(::faultrix::__private21::Source { 0: &self.cause }.as_dyn_error()) "
            "} }",
            kDisplayImpl, "::core::fmt::Display for E", kFmtSig,
            "#[allow(unused_variables, deprecated)] let Self { cause: __self_cause, other: __self_other } = "
            "self; "
            "__formatter.write_str(\"failed\") } }"})},
      {"#[error(\"failed\")] struct E { #[from] source: Option<C>, backtrace: Backtrace }",
       cat({kErrorImpl, "::faultrix::__private21::Error for E {", kSourceSig,
            "::core::option::Option::Some(::faultrix::__private21::Source { 0: self.source.as_ref()? "
            "}.as_dyn_"
            "error()) } ::faultrix::__private21::",
            kProvideSig,
            "use ::faultrix::__private21::FaultrixProvide as _; "
            "if let ::core::option::Option::Some(source) = &self.source { source.faultrix_provide(request); "
            "} "
            "::faultrix::__private21::provide_backtrace!(request, &self.backtrace); } } }",
            kDisplayImpl, "::core::fmt::Display for E", kFmtSig,
            "#[allow(unused_variables, deprecated)] let Self { source: __self_source, backtrace: "
            "__self_backtrace } = self; "
            "__formatter.write_str(\"failed\") } }",
            "#[allow(deprecated, unused_qualifications,)] #[automatically_derived] "
            "impl ::core::convert::From<C> for E { #[allow(clippy::redundant_field_names)] "
            "fn from(source: C) -> Self { E { source: ::core::option::Option::Some(source), "
            "backtrace: ::core::convert::From::from(::faultrix::__private21::Backtrace::capture()), } } }"})},
      // No message and not transparent: no Display impl, roles still apply.
      {"struct E { source: C }",
       cat({kErrorImpl, "::faultrix::__private21::Error for E {", kSourceSig,
            "::core::option::Option::Some(::faultrix::__private21::Source { 0: &self."
            "source }.as_dyn_error()) } }"})},
      {"struct E;", cat({kErrorImpl, "::faultrix::__private21::Error for E {}"})},
      {"#[error(\"unit\")] struct U;", cat({kErrorImpl, "::faultrix::__private21::Error for U {}",
                                            kDisplayImpl, "::core::fmt::Display for U", kFmtSig,
                                            "#[allow(unused_variables, deprecated)] let Self {} = self; "
                                            "__formatter.write_str(\"unit\") } }"})},
      {"#[error(\"tuple\")] struct T(u8);", cat({kErrorImpl, "::faultrix::__private21::Error for T {}",
                                                 kDisplayImpl, "::core::fmt::Display for T", kFmtSig,
                                                 "#[allow(unused_variables, deprecated)] let Self(_0) = "
                                                 "self; __formatter.write_str(\"tuple\") } }"})},
      // A shorthand placeholder brings the display adapter into scope.
      {"#[error(\"code {0}\")] struct T(u8);",
       cat({kErrorImpl, "::faultrix::__private21::Error for T {}", kDisplayImpl, "::core::fmt::Display for T",
            kFmtSig,
            "use ::faultrix::__private21::AsDisplay as _; #[allow(unused_variables, deprecated)] "
            "let Self(_0) = self; match (::faultrix::__private21::Show { 0: _0 }.as_display(),) { "
            "(__display0,) => "
            "::core::write!(__formatter, \"code {__display0}\") } } }"})},
      // Only a field the arguments name bare keeps its own name.
      {"#[error(\"{x} {}\", code + 1)] struct E { code: u8, x: u8, Some: u8 }",
       cat({kErrorImpl, "::faultrix::__private21::Error for E {}", kDisplayImpl, "::core::fmt::Display for E",
            kFmtSig,
            "use ::faultrix::__private21::AsDisplay as _; #[allow(unused_variables, deprecated)] "
            "let Self { code, x: __self_x, Some: __self_Some } = self; "
            "match (::faultrix::__private21::Show { 0: __self_x }.as_display(),) { (__display_x,) => "
            "::core::write!(__formatter, \"{__display_x} {}\", code + 1) } } }"})},
      // A raw type name keeps its prefix in every header.
      {"#[error(\"x\")] struct r#Match { #[from] source: C }",
       cat({kErrorImpl, "::faultrix::__private21::Error for r#Match {", kSourceSig,
            "::core::option::Option::Some(::faultrix::__private21::Source { 0: &self.source "
            "}.as_dyn_error()) } }",
            kDisplayImpl, "::core::fmt::Display for r#Match", kFmtSig,
            "#[allow(unused_variables, deprecated)] let Self { source: __self_source } = self; "
            "__formatter.write_str(\"x\") "
            "} }",
            "#[allow(deprecated, unused_qualifications,)] #[automatically_derived] "
            "impl ::core::convert::From<C> for r#Match { #[allow(clippy::redundant_field_names)] "
            "fn from(source: C) -> Self { r#Match { source: source, } } }"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_TOKENS(expand(c.item), c.expected);
  }
}

TEST_F(ExpandStructTest, InferredBounds) {
  struct Case {
    const char* item;
    const char* error_where;    // after `for S<...>`, before the body
    const char* display_where;  // likewise for the Display impl
  };
  const Case cases[] = {
      // A type parameter always asks Self to be Debug + Display.
      {"#[error(\"x\")] struct S<T> { x: T }", "where Self: ::core::fmt::Debug + ::core::fmt::Display", ""},
      {"#[error(\"x\")] struct S<'a, const N: usize> { r: &'a [u8; N] }", "", ""},
      // A generic source is bounded on its inner type when optional.
      {"#[error(\"x\")] struct S<T> { #[source] s: Option<T> }",
       "where T: ::faultrix::__private21::Error + 'static, Self: ::core::fmt::Debug + ::core::fmt::Display",
       ""},
      {"#[error(\"x\")] struct S<T> { source: Box<T> }",
       "where Box<T> : ::faultrix::__private21::Error + 'static, Self: ::core::fmt::Debug + "
       "::core::fmt::Display",
       ""},
      // A concrete source adds nothing.
      {"#[error(\"x\")] struct S<T> { #[source] s: std::io::Error, t: T }",
       "where Self: ::core::fmt::Debug + ::core::fmt::Display", ""},
      {"#[error(transparent)] struct W<T>(T);",
       "where T: ::faultrix::__private21::Error, Self: ::core::fmt::Debug + ::core::fmt::Display",
       "where T: ::core::fmt::Display"},
      // Formatted fields bound the Display impl only, in field then trait order.
      {"#[error(\"{y} {x:?}\")] struct S<T, U> { x: T, y: U }",
       "where Self: ::core::fmt::Debug + ::core::fmt::Display",
       "where T: ::core::fmt::Debug, U: ::core::fmt::Display"},
      {"#[error(\"{x:x} {x} {x:?}\")] struct S<T> { x: T }",
       "where Self: ::core::fmt::Debug + ::core::fmt::Display",
       "where T: ::core::fmt::Debug + ::core::fmt::Display + ::core::fmt::LowerHex"},
      {"#[error(\"{0} {1}\")] struct S<T>(T, u8);", "where Self: ::core::fmt::Debug + ::core::fmt::Display",
       "where T: ::core::fmt::Display"},
      // Behind a reference there is nothing to bound.
      {"#[error(\"{0}\")] struct S<'a, T>(&'a T);", "where Self: ::core::fmt::Debug + ::core::fmt::Display",
       ""},
      // The item's own predicates come first, on both impls.
      {"#[error(\"{0}\")] struct S<T>(T) where T: Clone;",
       "where T: Clone, Self: ::core::fmt::Debug + ::core::fmt::Display",
       "where T: Clone, T: ::core::fmt::Display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    TokenStream out = expand(c.item);
    // Split the output at its top-level impl bodies: where clauses are the
    // trees between the type's generics and the body.
    std::vector<std::string> wheres;
    TokenStream current;
    bool in_where = false;
    for (const Token* t = out.begin(); t != out.end(); t = t->next()) {
      if (t->is_ident("where")) in_where = true;
      if (t->is_group(Delimiter::Brace)) {
        wheres.push_back(std::string(current.text()));
        current = TokenStream();
        in_where = false;
        continue;
      }
      if (in_where) current.append_tree(t);
    }
    ASSERT_GE(wheres.size(), 2u);
    EXPECT_EQ(wheres[0], text_of(c.error_where));
    EXPECT_EQ(wheres[1], text_of(c.display_where));
  }
}

TEST_F(ExpandStructTest, ProvideForms) {
  struct Case {
    const char* item;
    const char* provide;  // "" for no provide method
  };
  const Case cases[] = {
      {"#[error(\"x\")] struct S { source: E }", ""},
      // Without a source there is nothing to forward to, and no import.
      {"#[error(\"x\")] struct S { backtrace: std::backtrace::Backtrace }",
       "::faultrix::__private21::provide_backtrace!(request, &self.backtrace); }"},
      {"#[error(\"x\")] struct S { #[backtrace] bt: Option<Backtrace> }",
       "if let ::core::option::Option::Some(backtrace) = &self.bt { "
       "::faultrix::__private21::provide_backtrace!(request, backtrace); } }"},
      {"#[error(\"x\")] struct S { #[backtrace] bt: Option<std::sync::Arc<Backtrace>> }",
       "if let ::core::option::Option::Some(backtrace) = &self.bt { "
       "::faultrix::__private21::provide_backtrace!(request, backtrace); } }"},
      {"#[error(\"x\")] struct S { #[backtrace] bt: Box<Backtrace> }",
       "::faultrix::__private21::provide_backtrace!(request, &self.bt); }"},
      // A type that does not show whether it is optional (an alias, a type
      // parameter, an option of an alias) is asked through its impl.
      {"#[error(\"x\")] struct S { #[backtrace] bt: MaybeTrace }",
       "if let ::core::option::Option::Some(backtrace) = "
       "::faultrix::__private21::BacktraceField::as_backtrace(&self.bt) { "
       "::faultrix::__private21::provide_backtrace!(request, backtrace); } }"},
      {"#[error(\"x\")] struct S<T> { #[backtrace] bt: Option<T> }",
       "if let ::core::option::Option::Some(backtrace) = "
       "::faultrix::__private21::BacktraceField::as_backtrace(&self.bt) { "
       "::faultrix::__private21::provide_backtrace!(request, backtrace); } }"},
      {"#[error(\"x\")] struct S(#[source] E, Backtrace);",
       "use ::faultrix::__private21::FaultrixProvide as _; self.0.faultrix_provide(request); "
       "::faultrix::__private21::provide_backtrace!(request, &self.1); }"},
      // A marked backtrace still comes after the source in a struct.
      {"#[error(\"x\")] struct S { #[source] s: E, #[backtrace] b: Backtrace }",
       "use ::faultrix::__private21::FaultrixProvide as _; self.s.faultrix_provide(request); "
       "::faultrix::__private21::provide_backtrace!(request, &self.b); }"},
      // One field that is both: the source alone provides.
      {"#[error(\"x\")] struct S { #[source] #[backtrace] inner: E }",
       "use ::faultrix::__private21::FaultrixProvide as _; self.inner.faultrix_provide(request); }"},
      {"#[error(\"x\")] struct S { #[from] #[backtrace] inner: Option<E> }",
       "use ::faultrix::__private21::FaultrixProvide as _; "
       "if let ::core::option::Option::Some(source) = &self.inner { source.faultrix_provide(request); } }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    TokenStream provide = macro_call(expand(c.item), "provide_method");
    if (*c.provide == '\0') {
      EXPECT_TRUE(provide.empty()) << provide.text();
    } else {
      EXPECT_TOKENS(provide, std::string(kProvideSig) + " " + c.provide + " }");
    }
  }
}

TEST_F(ExpandStructTest, NoProvideWhereTheHostCannotCompileIt) {
  ctx().set_can_provide(false);
  TokenStream out = expand("#[error(\"x\")] struct S { #[from] source: E, backtrace: Backtrace }");
  EXPECT_TRUE(macro_call(out, "provide_method").empty());
  // The conversion still captures a backtrace; only offering it is gated.
  EXPECT_NE(out.text().find(text_of("::faultrix::__private21::Backtrace::capture()")), std::string::npos);
  EXPECT_FALSE(method(out, "source").empty());
}

TEST_F(ExpandStructTest, LifetimeParametersAllowTheLifetimeLintsOnFrom) {
  TokenStream out =
      expand("#[error(\"x\")] struct S<'a> { #[from] source: E, r: std::marker::PhantomData<&'a ()> }");
  EXPECT_NE(
      out.text().find(text_of("#[allow(deprecated, unused_qualifications, clippy::elidable_lifetime_names, "
                              "clippy::needless_lifetimes,)] #[automatically_derived] impl<'a> "
                              "::core::convert::From<E> for S<'a>")),
      std::string::npos)
      << out.text();
}

TEST_F(ExpandStructTest, SpansPointAtTheUsersTokens) {
  {
    SCOPED_TRACE("transparent forwarding at the keyword");
    TokenStream out = expand("#[error(transparent)] struct W(Inner);");
    TokenStream source = method(out, "source");
    const Token* call = find(source, "source", 1);  // Error::source(...)
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(covered(call->span), "transparent");
    EXPECT_EQ(covered(find(source, "as_dyn_error")->span), "transparent");
    // The private module's name keeps the call site everywhere.
    EXPECT_TRUE(find(source, "__private21", 1)->span.is_call_site());
    EXPECT_TRUE(find(source, "__private21", 2)->span.is_call_site());
  }
  {
    SCOPED_TRACE("optional source: .as_ref()? at the member, the rest at the attribute");
    TokenStream out = expand("#[error(\"x\")] struct S { #[source] cause: Option<E> }");
    TokenStream source = method(out, "source");
    EXPECT_EQ(covered(find(source, "as_ref")->span), "cause");
    EXPECT_EQ(covered(find(source, "?")->span), "cause");
    Span attr = model().fields[0].attrs.source->span;
    EXPECT_TRUE(resolved_at_call_site(find(source, "as_dyn_error")->span, attr));
    // `self` resolves where the method's parameter is, and sits at the
    // attribute like the rest of the call, so that a source that is not an
    // error is reported there.
    EXPECT_TRUE(resolved_at_call_site(find(source, "self", 1)->span, attr));
    EXPECT_EQ(covered(find(source, "cause")->span), "cause");
  }
  {
    SCOPED_TRACE("provide: forwarding at the source member, the own backtrace at the call site");
    TokenStream out = expand("#[error(\"x\")] struct S { #[source] cause: Option<E>, backtrace: Backtrace }");
    TokenStream provide = macro_call(out, "provide_method");
    const Token* when = find(provide, "if");
    ASSERT_NE(when, nullptr);
    EXPECT_EQ(covered(when->span), "cause");
    const Token* forward = find(provide, "faultrix_provide");
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(covered(forward->span), "cause");
    EXPECT_TRUE(forward[2].span.is_call_site()) << "request";
    EXPECT_TRUE(find(provide, "self", 1)->span.is_call_site());
    EXPECT_TRUE(find(provide, "provide_backtrace")->span.is_call_site());
  }
  {
    SCOPED_TRACE("From impl at the #[from] attribute, resolved at the call site");
    TokenStream out = expand("#[error(\"x\")] struct S(#[from] E);");
    Span attr = model().fields[0].attrs.from->span;
    const Token* from = find(out, "From");
    ASSERT_NE(from, nullptr);
    EXPECT_TRUE(resolved_at_call_site(from->span, attr));
    EXPECT_TRUE(resolved_at_call_site(find(out, "convert")->span, attr));
    EXPECT_TRUE(resolved_at_call_site(find(out, "automatically_derived", 2)->span, attr));
    const Token* var = find(out, "source", 1);  // fn from(source: E)
    ASSERT_NE(var, nullptr);
    EXPECT_TRUE(resolved_at_call_site(var->span, attr));
  }
  {
    SCOPED_TRACE("type name: the user's location, resolved at the call site");
    TokenStream out = expand("#[error(\"x\")] struct Named;");
    const Token* ty = find(out, "Named");
    ASSERT_NE(ty, nullptr);
    const Context::SpanEntry& e = ctx().entry(ty->span);
    EXPECT_EQ(e.kind, Context::SpanEntry::Kind::Resolved);
    EXPECT_EQ(covered(ty->span), "Named");
    EXPECT_EQ(e.b, Span::call_site().id);
  }
}

}  // namespace
}  // namespace fx

namespace fx {
namespace {

// A #[backtrace] field other than the source is checked to hold a
// backtrace, by a function over the item's generics whose own tokens sit at
// the attribute and resolve at the call site.
TEST_F(ExpandStructTest, BacktraceAttributeChecksTheFieldType) {
  TokenStream out = expand(R"(
    #[error("e")]
    struct S<'a, T: Tr> where T: Copy {
      #[backtrace]
      trace: Option<&'a T>,
    })");
  std::string text(out.text());
  std::string header = text_of(R"(
    impl<'a, T: Tr> ::faultrix::__private21::Error for S<'a, T>
    where
      T: Copy,
      Option<&'a T>: ::faultrix::__private21::BacktraceField,
      Self: ::core::fmt::Debug + ::core::fmt::Display)");
  EXPECT_NE(text.find(header), std::string::npos) << text;
  // The whole predicate is reported at the attribute; the type's names
  // resolve where the field declares them, the runtime path at the call
  // site.
  Span attr = model().fields.at(0).attrs.backtrace->path.first_span();
  const Token* option = find(out, "Option");
  ASSERT_NE(option, nullptr);
  EXPECT_TRUE(resolved_at(option->span, attr, model().fields.at(0).ty->tokens.begin->span));
  const Token* bound = find(out, "BacktraceField");
  ASSERT_NE(bound, nullptr);
  EXPECT_TRUE(resolved_at_call_site(bound->span, attr));

  // The source may carry the attribute, and a field is a backtrace by its
  // type without it: neither is checked.
  for (const char* item : {"#[error(\"e\")] struct S { #[source] #[backtrace] inner: E }",
                           "#[error(\"e\")] struct S { trace: Backtrace }"}) {
    SCOPED_TRACE(item);
    EXPECT_EQ(find(expand(item), "BacktraceField"), nullptr);
  }
}

// A backtrace field whose type hides its form is filled through its impl,
// which the conversion then requires too where the type names a parameter;
// a concrete alias, and a type that shows its form, need nothing.
TEST_F(ExpandStructTest, FromRequiresTheBacktraceImplItFillsThrough) {
  std::string text(expand(R"(
    #[error("e")]
    struct S<T> where T: Send {
      #[from] source: E,
      #[backtrace] trace: T,
    })")
                       .text());
  std::string from = text_of(R"(
    impl<T> ::core::convert::From<E> for S<T>
    where
      T: Send,
      T: ::faultrix::__private21::BacktraceField
    {
      #[allow(clippy::redundant_field_names)]
      fn from(source: E) -> Self {
        S { source: source, trace: ::faultrix::__private21::BacktraceField::capture(), }
      }
    })");
  EXPECT_NE(text.find(from), std::string::npos) << text;

  for (const char* field : {"#[backtrace] trace: Box<Backtrace>", "#[backtrace] trace: MaybeTrace"}) {
    SCOPED_TRACE(field);
    std::string item = std::string("#[error(\"e\")] struct S<T> { #[from] source: E, ") + field + " }";
    std::string shown(expand(item).text());
    EXPECT_NE(shown.find(":: core :: convert :: From < E > for S < T > {"), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace fx
