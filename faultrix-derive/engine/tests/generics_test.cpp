// Which field types mention a type parameter, and the where clauses built
// from collected (type, bound) pairs.
#include "derive/generics.h"

#include <memory>
#include <vector>

#include "derive/attr.h"
#include "syntax/parse.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

class GenericsTest : public testing::EngineTest {
 protected:
  TokenStream tokens(std::string_view source) { return lex_plain(source); }
};

TEST_F(GenericsTest, ParamsInScopeLooksOnlyThroughPathTypes) {
  struct Case {
    const char* ty;
    bool mentions;
  };
  const Case cases[] = {
      {"T", true},
      {"Option<T>", true},
      {"Box<T>", true},
      {"Vec<T>", true},
      {"std::collections::HashMap<String, Vec<U>>", true},
      {"T::Assoc", true},
      {"<T as Tr>::Assoc", true},
      // The trait of a qualified path is a segment like any other.
      {"<u8 as Tr<T>>::Assoc", true},
      {"r#T", true},
      {"&'a T", false},
      {"&T", false},
      {"*const T", false},
      {"[T; 3]", false},
      {"[T]", false},
      {"(T, u8)", false},
      {"(T)", false},
      {"Box<dyn Fn(T)>", false},
      {"Box<dyn Tr<T>>", false},
      {"Vec<&T>", false},
      {"fn(T) -> T", false},
      // Invisible groups of macro substitution are seen through.
      {"«T»", true},
      {"Vec<«T»>", true},
      {"««T»»", true},
      {"«&T»", false},
      {"std::T", false},
      {"::T", false},
      {"Tee", false},
      {"u8", false},
      // Lifetimes and const parameters never need a bound.
      {"Cow<'a, str>", false},
      {"[u8; N]", false},
      {"Arr<u8, N>", false},
      {"N", false},
      {"Iter<Item = T>", false},
      {"Wrap<Item: Clone>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ty);
    std::string source = std::string("struct S<'a, T, U: Clone, const N: usize> { f: ") + c.ty + " }";
    const tree::DeriveInput& item = parse(source);
    ASSERT_EQ(item.fields.fields.size(), 1u);
    ParamsInScope scope(item.generics);
    EXPECT_EQ(scope.intersects(item.fields.fields[0].ty), c.mentions);
  }
}

TEST_F(GenericsTest, ItemWithoutTypeParametersHasNothingInScope) {
  const tree::DeriveInput& item = parse("struct S<'T, const T: usize> { f: T }");
  EXPECT_FALSE(ParamsInScope(item.generics).intersects(item.fields.fields[0].ty));
}

TEST_F(GenericsTest, WhereClauseFromCollectedBounds) {
  struct Case {
    const char* item;
    // Pairs inserted in order; an empty list inserts nothing.
    std::vector<std::pair<const char*, const char*>> inserts;
    const char* expected;  // "" for no where clause at all
  };
  const Case cases[] = {
      {"struct S<T>(T);", {}, ""},
      {"struct S<T>(T) where;", {}, ""},
      {"struct S<T>(T) where;", {{"T", "X"}}, "where T: X"},
      {"struct S<T>(T);", {{"T", "::core::fmt::Display"}}, "where T: ::core::fmt::Display"},
      {"struct S<T>(T) where T: Clone;", {}, "where T: Clone"},
      {"struct S<T>(T) where T: Clone;",
       {{"T", "::core::fmt::Display"}},
       "where T: Clone, T: ::core::fmt::Display"},
      // The user's trailing comma is not doubled, and kept when nothing follows.
      {"struct S<T>(T) where T: Clone,;", {{"T", "A"}}, "where T: Clone, T: A"},
      {"struct S<T>(T) where T: Clone,;", {}, "where T: Clone,"},
      {"struct S<T, U>(T, U) where T: Clone, U: Copy;", {{"U", "A"}}, "where T: Clone, U: Copy, U: A"},
      // Same pair once; two bounds on one type joined in insertion order.
      {"struct S<T>(T);", {{"T", "A"}, {"T", "A"}}, "where T: A"},
      {"struct S<T>(T);", {{"T", "B"}, {"T", "A"}, {"T", "B"}}, "where T: B + A"},
      // Predicates in first-insertion order of their types, not sorted.
      {"struct S<T, U>(T, U);", {{"U", "A"}, {"T", "A"}, {"U", "B"}}, "where U: A + B, T: A"},
      // A bound that itself holds a `+` stays one bound.
      {"struct S<T>(T);",
       {{"T", "::faultrix::__private21::Error + 'static"}, {"Self", "::core::fmt::Debug"}},
       "where T: ::faultrix::__private21::Error + 'static, Self: ::core::fmt::Debug"},
      // Keys are text forms: spacing in the source does not split an entry.
      {"struct S<T>(T);", {{"Vec < T >", "A"}, {"Vec<T>", "B"}}, "where Vec<T> : A + B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const tree::DeriveInput& item = parse(c.item);
    InferredBounds bounds;
    for (const auto& [ty, bound] : c.inserts) bounds.insert(tokens(ty), tokens(bound));
    TokenStream where = bounds.augment_where_clause(item.generics);
    if (*c.expected == '\0') {
      EXPECT_TRUE(where.empty()) << where.text();
    } else {
      EXPECT_TOKENS(where, c.expected);
    }
  }
}

TEST_F(GenericsTest, OptionAndPlainTypeShareOneEntry) {
  // A source of type Option<T> is bounded through its inner type, so it meets
  // a plain T field under the same key.
  const tree::DeriveInput& item = parse("struct S<T> { a: Option<T>, b: T }");
  const tree::Type& option = item.fields.fields[0].ty;
  ASSERT_EQ(option.path.segments.back().args.size(), 1u);
  InferredBounds bounds;
  bounds.insert(*option.path.segments.back().args[0].type, tokens("E + 'static"));
  bounds.insert(item.fields.fields[1].ty, tokens("E + 'static"));
  EXPECT_TOKENS(bounds.augment_where_clause(item.generics), "where T: E + 'static");
}

TEST_F(GenericsTest, FirstInsertedTokensKeepTheirSpans) {
  const tree::DeriveInput& item = parse("struct S<T>(T);");
  TokenStream first = lex("Bound");
  TokenStream second = lex("Bound");
  TokenStream ty = lex("T");
  InferredBounds bounds;
  bounds.insert(ty, first);
  bounds.insert(lex_plain("T"), second);
  TokenStream where = bounds.augment_where_clause(item.generics);
  ASSERT_EQ(where.text(), text_of("where T: Bound"));
  const Token* t = where.begin() + 1;
  const Token* bound = where.begin() + 3;
  EXPECT_EQ(t->span, ty.begin()->span);
  EXPECT_EQ(bound->span, first.begin()->span);
  EXPECT_NE(bound->span, second.begin()->span);
}

TEST_F(GenericsTest, TraitBoundsUseTheCorePath) {
  const tree::DeriveInput& item = parse("struct S<T>(T);");
  InferredBounds bounds;
  TokenStream self_ty = tokens("Self");
  bounds.insert(self_ty, Trait::Debug);
  bounds.insert(self_ty, Trait::Display);
  bounds.insert(item.fields.fields[0].ty, Trait::LowerHex);
  EXPECT_TOKENS(bounds.augment_where_clause(item.generics),
                "where Self: ::core::fmt::Debug + ::core::fmt::Display, T: ::core::fmt::LowerHex");
}

}  // namespace
}  // namespace fx
