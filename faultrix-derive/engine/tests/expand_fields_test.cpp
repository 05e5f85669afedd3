// Field patterns, `From` initializers and impls, and the recognition of
// `Option<T>` field types.
#include <memory>
#include <vector>

#include "derive/expand.h"
#include "derive/generics.h"
#include "syntax/parse.h"
#include "tests/support/golden.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

class ExpandFieldsTest : public testing::EngineTest {
 protected:
  // Model fields with members and types only: what these generators read.
  static Vec<Field> fields_of(const tree::DeriveInput& item) {
    Vec<Field> out;
    uint32_t position = 0;
    for (const tree::Field& f : item.fields.fields) {
      Field field;
      field.node = &f;
      field.member =
          f.ident != nullptr ? MemberUnraw::named(IdentUnraw(*f.ident)) : MemberUnraw::unnamed(position);
      field.ty = &f.ty;
      out.push_back(std::move(field));
      ++position;
    }
    return out;
  }

  const tree::Type& type_of(std::string_view ty) {
    return parse("struct S { f: " + std::string(ty) + " }").fields.fields.at(0).ty;
  }
};

TEST_F(ExpandFieldsTest, OptionRecognition) {
  struct Case {
    const char* ty;
    const char* inner;  // nullptr: not an option
  };
  const Case cases[] = {
      {"Option<T>", "T"},
      {"Option<Box<dyn std::error::Error>>", "Box<dyn std::error::Error>"},
      {"std::option::Option<T>", "T"},
      {"::core::option::Option<io::Error>", "io::Error"},
      {"<X as Tr>::Option<T>", "T"},
      {"my::Option<&'static str>", "&'static str"},
      {"Option<'a>", nullptr},
      {"Option<A, B>", nullptr},
      {"Option", nullptr},
      {"Option<>", nullptr},
      {"Option<N = T>", nullptr},
      {"Option<{ 3 }>", nullptr},
      {"&Option<T>", nullptr},
      // Macro substitution wraps a type in an invisible group.
      {"«Option<T>»", "T"},
      {"««std::option::Option<«E»>»»", "«E»"},
      {"&«Option<T>»", nullptr},
      {"(Option<T>)", nullptr},
      {"Option<T>::Assoc", nullptr},
      {"Optional<T>", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ty);
    const tree::Type& ty = type_of(c.ty);
    EXPECT_EQ(type_is_option(ty), c.inner != nullptr);
    EXPECT_TOKENS(unoptional_type(ty), c.inner != nullptr ? c.inner : c.ty);
    const tree::Type* inner = type_parameter_of_option(ty);
    EXPECT_EQ(inner != nullptr, c.inner != nullptr);
  }
}

TEST_F(ExpandFieldsTest, UnoptionalTypeKeepsTheTypesSpans) {
  const tree::Type& ty = type_of("Option<Inner>");
  TokenStream inner = unoptional_type(ty);
  ASSERT_EQ(inner.entry_count(), 1u);
  EXPECT_EQ(covered(inner.begin()->span), "Inner");
}

TEST_F(ExpandFieldsTest, FieldPatterns) {
  struct Case {
    const char* item;
    bool named_in_args;  // for every field
    const char* pattern;
  };
  const Case cases[] = {
      {"struct S;", false, "{}"},
      {"struct S {}", false, "{}"},
      {"struct S();", false, "{}"},
      // Named fields bind internal locals, whatever their names are.
      {"struct S { a: u8, b: String }", false, "{ a: __self_a, b: __self_b }"},
      {"struct S { Some: u8, None: Option<u8> }", false, "{ Some: __self_Some, None: __self_None }"},
      {"struct S { r#type: u8, r#kind: u8, r#match: u8 }", false,
       "{ r#type: __self_type, kind: __self_kind, r#match: __self_match }"},
      // Fields the arguments name bare use the shorthand. Keyword names stay
      // raw; others lose a needless prefix.
      {"struct S { a: u8, b: String }", true, "{ a, b }"},
      {"struct S { r#type: u8, r#kind: u8, r#match: u8 }", true, "{ r#type, kind, r#match }"},
      // Tuple fields are "_N" either way.
      {"struct S(u8, String);", false, "(_0, _1)"},
      {"struct S(u8, String);", true, "(_0, _1)"},
      {"struct S(u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u8);", false,
       "(_0, _1, _2, _3, _4, _5, _6, _7, _8, _9, _10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Vec<Field> fields = fields_of(parse(c.item));
    for (Field& f : fields) f.named_in_args = c.named_in_args;
    EXPECT_TOKENS(fields_pat(fields), c.pattern);
  }
  // One pattern may mix the two forms.
  Vec<Field> mixed = fields_of(parse("struct S { code: u8, Some: u8 }"));
  mixed[0].named_in_args = true;
  EXPECT_TOKENS(fields_pat(mixed), "{ code, Some: __self_Some }");
}

TEST_F(ExpandFieldsTest, PatternBindingsCarryTheMembersSpans) {
  // Named in the arguments: the shorthand at the member's span.
  Vec<Field> named = fields_of(parse("struct S { path: u8, r#kind: u8 }"));
  for (Field& f : named) f.named_in_args = true;
  TokenStream pat = fields_pat(named);
  const Token* inner = pat.begin()->inner_begin();
  EXPECT_EQ(covered(inner[0].span), "path");
  EXPECT_EQ(covered(inner[2].span), "r#kind");

  // Otherwise: the member at its span, then the local at the mixed site.
  Vec<Field> internal = fields_of(parse("struct S { path: u8, r#type: u8 }"));
  TokenStream ipat = fields_pat(internal);
  ASSERT_EQ(ipat.begin()->len, 7u);
  const Token* i = ipat.begin()->inner_begin();
  EXPECT_EQ(covered(i[0].span), "path");
  EXPECT_TRUE(i[1].is_punct(':'));
  EXPECT_EQ(i[2].text, "__self_path");
  EXPECT_EQ(i[2].span, ctx().mixed_site());
  // A raw member is written at the call site, as today's shorthand is.
  EXPECT_EQ(i[4].text, "r#type");
  EXPECT_TRUE(i[4].span.is_call_site());
  EXPECT_EQ(i[6].text, "__self_type");
  EXPECT_EQ(i[6].span, ctx().mixed_site());

  Vec<Field> tuple = fields_of(parse("struct S(u8, u8);"));
  tuple[1].member = MemberUnraw::unnamed(1, named[0].member.span());
  TokenStream tpat = fields_pat(tuple);
  const Token* t = tpat.begin()->inner_begin();
  EXPECT_TRUE(t[0].span.is_call_site());
  EXPECT_EQ(t[2].span, named[0].member.span());
}

TEST_F(ExpandFieldsTest, MixedMembersAreAnInternalError) {
  Vec<Field> fields = fields_of(parse("struct S { a: u8, b: u8 }"));
  fields[1].member = MemberUnraw::unnamed(1);
  EXPECT_THROW(fields_pat(fields), InternalError);
}

// The expected initializers are in golden/expand_fields_from_initializers.rs.
TEST_F(ExpandFieldsTest, FromInitializers) {
  struct Case {
    const char* item;
    int backtrace;  // index of the backtrace field, or -1
  };
  const Case cases[] = {
      {"struct S { source: io::Error }", -1},
      {"struct S(io::Error);", -1},
      {"struct S { source: Option<io::Error> }", -1},
      {"struct S { source: io::Error, backtrace: Backtrace }", 1},
      // An optional field converts the capture where it must: `Some(Backtrace)`
      // fills an `Option<Backtrace>` but not an `Option<Arc<Backtrace>>`.
      {"struct S(io::Error, Option<Backtrace>);", 1},
      {"struct S(io::Error, Option<Box<std::backtrace::Backtrace>>);", 1},
      {"struct S { source: io::Error, bt: Option<std::sync::Arc<Backtrace>> }", 1},
      {"struct S { source: io::Error, bt: Box<Backtrace> }", 1},
      // A type that does not show its form (an alias, a parameter, a
      // backtrace behind an alias) is filled by its own impl.
      {"struct S { source: io::Error, bt: MaybeTrace }", 1},
      {"struct S { source: io::Error, bt: Option<Trace> }", 1},
      {"struct S { source: io::Error, bt: Arc<Trace> }", 1},
      // The backtrace comes after the source, wherever it is declared.
      {"struct S { bt: std::backtrace::Backtrace, r#type: Option<E> }", 0},
  };
  testing::Golden golden("expand_fields_from_initializers");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const tree::DeriveInput& item = parse(c.item);
    Vec<Field> fields = fields_of(item);
    const Field* backtrace = c.backtrace >= 0 ? &fields[c.backtrace] : nullptr;
    const Field& from = fields[c.backtrace == 0 ? 1 : 0];
    TokenStream source_var = lex_plain("source");
    TokenStream init = from_initializer(item.generics, from, backtrace, source_var);
    golden.expect(c.item, init);
    EXPECT_EQ(init.begin()->next(), init.end()) << "one brace group";
  }
}

TEST_F(ExpandFieldsTest, FromImplIsSpannedAtTheFromAttribute) {
  const char* item_source = "#[from] struct S<'a, T: Clone> where T: Copy { cause: Option<E>, r: &'a T }";
  const tree::DeriveInput& item = parse(item_source);
  Vec<Field> fields = fields_of(item);
  Span from_span = item.attrs.at(0).pound->span;
  fields[0].attrs.from = From{&item.attrs[0], from_span};
  TokenStream ty = lex_plain("S");
  ImplHeader header{split_for_impl(item.generics), ty};
  TokenStream out = from_impl(item.generics, header, ty, fields[0], nullptr);
  // In golden/expand_fields_from_impl.rs.
  testing::Golden("expand_fields_from_impl").expect(item_source, out);

  // The allow attribute is call-site; from `#[automatically_derived]` on,
  // the impl's own tokens are at the attribute, resolved at the call site
  // (so that its paths resolve alike in every edition); the type keeps its
  // own spans.
  const Token* p = out.begin()->next()->next();
  ASSERT_TRUE(p->is_punct('#'));
  for (const Token* t = p; t != out.end(); t = t->next()) {
    if (t->is_ident("E")) {
      EXPECT_EQ(covered(t->span), "E");
    } else if (t->is_ident("impl") || t->is_ident("for") || t->is_ident("From") || t->is_punct('#') ||
               t->is_group()) {
      EXPECT_TRUE(resolved_at_call_site(t->span, from_span)) << t->text;
    }
  }
  const Token* fn_from = nullptr;
  const Token* body = out.end();
  for (const Token* t = out.begin(); t != out.end(); ++t) {
    if (t->is_group(Delimiter::Brace) && body == out.end()) body = t;
  }
  ASSERT_NE(body, out.end());
  for (const Token* t = body->inner_begin(); t != body->inner_end(); ++t) {
    if (t->is_ident("source")) {
      EXPECT_TRUE(resolved_at_call_site(t->span, from_span));
    }
    if (t->is_ident("fn")) fn_from = t;
  }
  ASSERT_NE(fn_from, nullptr);
  EXPECT_TRUE(fn_from->span.is_call_site()) << "the function's own tokens are call-site";
}

TEST_F(ExpandFieldsTest, FromImplWithoutLifetimesAllowsTwoLints) {
  const char* item_source = "enum E<T, const N: usize> { V(X) }";
  const tree::DeriveInput& item = parse(item_source);
  const tree::Variant& v = item.variants.at(0);
  Field field;
  field.node = &v.fields.fields[0];
  field.member = MemberUnraw::unnamed(0);
  field.ty = &v.fields.fields[0].ty;
  field.attrs.from = From{nullptr, Span::call_site()};
  TokenStream ty = lex_plain("E");
  TokenStream constructor = lex_plain("E::V");
  ImplHeader header{split_for_impl(item.generics), ty};
  // In golden/expand_fields_from_impl_without_lifetimes.rs.
  testing::Golden("expand_fields_from_impl_without_lifetimes")
      .expect(item_source, from_impl(item.generics, header, constructor, field, nullptr));
}

}  // namespace
}  // namespace fx
