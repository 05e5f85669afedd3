// Code generated for structs: the impl shapes, the inferred bounds, the
// `provide` forms and the spans that errors in generated code point at.
#include <memory>
#include <vector>

#include "derive/ast.h"
#include "derive/expand.h"
#include "syntax/parse.h"
#include "tests/support/golden.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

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

// The expected impls are in golden/expand_struct_impl_shapes.rs.
TEST_F(ExpandStructTest, ImplShapes) {
  const char* const items[] = {
      "#[error(transparent)] struct W(Inner);",
      "#[error(\"failed\")] struct E { #[source] cause: C, other: u8 }",
      "#[error(\"failed\")] struct E { #[from] source: Option<C>, backtrace: Backtrace }",
      // No message and not transparent: no Display impl, roles still apply.
      "struct E { source: C }",
      "struct E;",
      "#[error(\"unit\")] struct U;",
      "#[error(\"tuple\")] struct T(u8);",
      // A shorthand placeholder brings the display adapter into scope.
      "#[error(\"code {0}\")] struct T(u8);",
      // Only a field the arguments name bare keeps its own name.
      "#[error(\"{x} {}\", code + 1)] struct E { code: u8, x: u8, Some: u8 }",
      // A raw type name keeps its prefix in every header.
      "#[error(\"x\")] struct r#Match { #[from] source: C }",
  };
  testing::Golden golden("expand_struct_impl_shapes");
  for (const char* item : items) {
    SCOPED_TRACE(item);
    golden.expect(item, expand(item));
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

// The expected provide methods are in golden/expand_struct_provide_forms.rs.
TEST_F(ExpandStructTest, ProvideForms) {
  // A source without a backtrace needs no provide method.
  TokenStream none = macro_call(expand("#[error(\"x\")] struct S { source: E }"), "provide_method");
  EXPECT_TRUE(none.empty()) << none.text();
  const char* const items[] = {
      // Without a source there is nothing to forward to, and no import.
      "#[error(\"x\")] struct S { backtrace: std::backtrace::Backtrace }",
      "#[error(\"x\")] struct S { #[backtrace] bt: Option<Backtrace> }",
      "#[error(\"x\")] struct S { #[backtrace] bt: Option<std::sync::Arc<Backtrace>> }",
      "#[error(\"x\")] struct S { #[backtrace] bt: Box<Backtrace> }",
      // A type that does not show whether it is optional (an alias, a type
      // parameter, an option of an alias) is asked through its impl.
      "#[error(\"x\")] struct S { #[backtrace] bt: MaybeTrace }",
      "#[error(\"x\")] struct S<T> { #[backtrace] bt: Option<T> }",
      "#[error(\"x\")] struct S(#[source] E, Backtrace);",
      // A marked backtrace still comes after the source in a struct.
      "#[error(\"x\")] struct S { #[source] s: E, #[backtrace] b: Backtrace }",
      // One field that is both: the source alone provides.
      "#[error(\"x\")] struct S { #[source] #[backtrace] inner: E }",
      "#[error(\"x\")] struct S { #[from] #[backtrace] inner: Option<E> }",
  };
  testing::Golden golden("expand_struct_provide_forms");
  for (const char* item : items) {
    SCOPED_TRACE(item);
    golden.expect(item, macro_call(expand(item), "provide_method"));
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

// In golden/expand_struct_from_lifetime_lints.rs.
TEST_F(ExpandStructTest, LifetimeParametersAllowTheLifetimeLintsOnFrom) {
  const char* item =
      "#[error(\"x\")] struct S<'a> { #[from] source: E, r: std::marker::PhantomData<&'a ()> }";
  std::vector<TokenStream> impls = items(expand(item));
  ASSERT_EQ(impls.size(), 3u);
  testing::Golden("expand_struct_from_lifetime_lints").expect(item, impls[2]);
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
// backtrace, at the attribute. A type that names one of the item's
// parameters is bounded in the error impl's where clause, the bound's own
// tokens at the attribute, resolved at the call site.
TEST_F(ExpandStructTest, BacktraceAttributeBoundsATypeThatNamesAParameter) {
  TokenStream out = expand(R"(
    #[error("e")]
    struct S<'a, T: Tr> where T: Copy {
      #[backtrace]
      trace: Option<&'a T>,
    })");
  // The error impl, in golden/expand_struct_backtrace_field_check.rs, and
  // no item after the Display impl.
  std::vector<TokenStream> impls = items(out);
  ASSERT_EQ(impls.size(), 2u);
  testing::Golden("expand_struct_backtrace_field_check").expect("error impl", impls[0]);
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
}

// Any other type is checked by an item of its own after the impls, with no
// bound: rustc reports a bound that names no parameter as a trivially false
// bound, with a note about an unstable feature. The item is reported at
// the attribute: its own tokens resolve at the call site, the type's where
// the field declares them.
TEST_F(ExpandStructTest, BacktraceAttributeChecksAConcreteTypeByAnItem) {
  TokenStream out = expand(R"(
    #[error("e")]
    struct S<'a, T> {
      #[from] source: E,
      #[backtrace] trace: Option<Trace>,
      other: &'a T,
    })");
  std::vector<TokenStream> impls = items(out);
  ASSERT_EQ(impls.size(), 4u) << out.text();
  EXPECT_TOKENS(impls[3], "const _: () = <Option<Trace> as ::faultrix::__private21::BacktraceField>::CHECK;");
  EXPECT_EQ(find(impls[0], "BacktraceField"), nullptr) << impls[0].text();
  Span attr = model().fields.at(1).attrs.backtrace->path.first_span();
  const Token* option = find(impls[3], "Option");
  ASSERT_NE(option, nullptr);
  EXPECT_TRUE(resolved_at(option->span, attr, model().fields.at(1).ty->tokens.begin->span));
  for (const char* word : {"const", "BacktraceField", "CHECK"}) {
    SCOPED_TRACE(word);
    const Token* t = find(impls[3], word);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(resolved_at_call_site(t->span, attr));
  }

  // Which types are bounded: those that name any of the item's type or
  // const parameters, wherever it occurs in the type, or `Self`. Any other
  // type is checked by the item, the item's lifetimes written as
  // `'static` (`checked` is the type it names), since a bound that names a
  // lifetime is not checked where it is written; `'_`, a lifetime the type
  // declares itself, and a word that only spells a lifetime's name, stay
  // as written.
  struct Case {
    const char* item;
    const char* checked;
  };
  const Case cases[] = {
      {"struct S<T> { #[backtrace] t: T }", nullptr},
      {"struct S<T> { #[backtrace] t: &'static T }", nullptr},
      {"struct S<r#T> { #[backtrace] t: Box<T> }", nullptr},
      {"struct S<'a, T> { #[backtrace] t: &'a T }", nullptr},
      {"struct S<const N: usize> { #[backtrace] t: Traces<N> }", nullptr},
      {"struct S { #[backtrace] t: <Self as Tr>::Trace }", nullptr},
      {"struct S<'a> { #[backtrace] t: <Self as Tr<'a>>::Trace }", nullptr},
      {"struct S<'a> { #[backtrace] t: Trace<'a> }", "Trace<'static>"},
      {"struct S<'a> { #[backtrace] note: &'a u8 }", "&'static u8"},
      {"struct S<'a, 'b: 'a> { #[backtrace] t: Cow<'a, &'b str> }", "Cow<'static, &'static str>"},
      {"struct S<'r#fn> { #[backtrace] t: &'r#fn str }", "&'static str"},
      {"struct S<'a> { #[backtrace] t: fn(&'_ u8) -> &'a u8 }", "fn(&'_ u8) -> &'static u8"},
      {"struct S<'a> { #[backtrace] t: for<'b> fn(&'b u8), r: &'a u8 }", "for<'b> fn(&'b u8)"},
      {"struct S<'a> { #[backtrace] t: a::Trace, r: &'a u8 }", "a::Trace"},
      {"struct S<'a> { #[backtrace] t: Trace<'static>, r: &'a u8 }", "Trace<'static>"},
      {"struct S<T> { #[backtrace] t: Box<Backtrace>, x: T }", "Box<Backtrace>"},
      {"struct S { #[backtrace] t: Option<Box<Backtrace>> }", "Option<Box<Backtrace>>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    TokenStream expanded = expand(std::string("#[error(\"e\")] ") + c.item);
    std::vector<TokenStream> parts = items(expanded);
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(find(parts[0], "BacktraceField") != nullptr, c.checked == nullptr) << expanded.text();
    if (c.checked == nullptr) {
      EXPECT_EQ(find(expanded, "CHECK"), nullptr) << expanded.text();
    } else {
      // The space keeps a `<` before `&` a punct of its own, as the item
      // writes it.
      EXPECT_TOKENS(parts.back(), std::string("const _: () = < ") + c.checked +
                                      " as ::faultrix::__private21::BacktraceField>::CHECK;");
    }
  }

  // The source may carry the attribute, and a field is a backtrace by its
  // type without it: neither is checked.
  for (const char* item : {"#[error(\"e\")] struct S { #[source] #[backtrace] inner: E }",
                           "#[error(\"e\")] struct S { trace: Backtrace }"}) {
    SCOPED_TRACE(item);
    EXPECT_EQ(find(expand(item), "BacktraceField"), nullptr);
  }
}

// A backtrace field whose type hides its form is filled through its impl,
// which the conversion then requires too where the type names a type
// parameter; an alias that names none (a lifetime at most), and a type that
// shows its form, need nothing.
// The From impls are in golden/expand_struct_from_backtrace_bounds.rs.
TEST_F(ExpandStructTest, FromRequiresTheBacktraceImplItFillsThrough) {
  struct Case {
    const char* title;
    const char* item;
  };
  const Case cases[] = {
      {"a parameter",
       "#[error(\"e\")] struct S<T> where T: Send { #[from] source: E, #[backtrace] trace: T }"},
      {"a type that shows its form",
       "#[error(\"e\")] struct S<T> { #[from] source: E, #[backtrace] trace: Box<Backtrace> }"},
      {"a concrete alias",
       "#[error(\"e\")] struct S<T> { #[from] source: E, #[backtrace] trace: MaybeTrace }"},
      {"an alias with a lifetime",
       "#[error(\"e\")] struct S<'a> { #[from] source: E, #[backtrace] trace: Trace<'a>, r: &'a u8 }"},
  };
  testing::Golden golden("expand_struct_from_backtrace_bounds");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The error, Display and From impls, then a concrete type's check.
    std::vector<TokenStream> impls = items(expand(c.item));
    ASSERT_GE(impls.size(), 3u);
    golden.expect(c.title, impls[2]);
  }
}

}  // namespace
}  // namespace fx
