// Generics split for an impl header: `impl #impl_generics Trait for Ty
// #ty_generics #where_clause`.
#include <gtest/gtest.h>

#include "derive/generics.h"
#include "syntax/parse.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

class GenericsSplitTest : public testing::EngineTest {
 protected:
  SplitGenerics split(std::string_view item_source) {
    Result<tree::DeriveInput> item = parse_derive_input(lex(item_source));
    if (!item.ok()) {
      ADD_FAILURE() << item_source << ": " << item.error().message();
      return {};
    }
    items_.push_back(std::move(item.value()));
    return split_for_impl(items_.back().generics);
  }

 private:
  std::vector<tree::DeriveInput> items_;
};

struct SplitCase {
  const char* item;
  const char* impl_generics;
  const char* ty_generics;
  const char* where_clause;
};

TEST_F(GenericsSplitTest, ThreePiecesAsAnImplWritesThem) {
  const SplitCase cases[] = {
      {"struct S;", "", "", ""},
      {"struct S<>;", "", "", ""},
      {"struct S<T>(T);", "<T>", "<T>", ""},
      {"struct S<'a, T: Clone + 'a = u8, const N: usize = 3> where T: Copy { x: &'a [T; N] }",
       "<'a, T: Clone + 'a, const N: usize>", "<'a, T, N>", "where T: Copy"},
      {"struct S<'a: 'b, 'b>(&'a &'b u8);", "<'a: 'b, 'b>", "<'a, 'b>", ""},
      // Defaults go, bounds stay; an empty bound list leaves no colon.
      {"struct S<T: = u8, U: ?Sized>(T, U);", "<T, U: ?Sized>", "<T, U>", ""},
      {"struct S<F: Fn(u8) -> u8 + for<'a> Tr<'a>>(F);", "<F: Fn(u8) -> u8 + for<'a> Tr<'a>>", "<F>", ""},
      // Parameter attributes are kept on the impl's declaration only.
      {"struct S<#[cfg(x)] T, #[a] 'a>(T);", "< #[a] 'a, #[cfg(x)] T>", "<'a, T>", ""},
      // Lifetimes come first in both lists.
      {"struct S<T, 'a>(&'a T);", "<'a, T>", "<'a, T>", ""},
      {"struct S<const N: usize, T>([T; N]);", "<const N: usize, T>", "<N, T>", ""},
      // A where clause is copied as written, trailing comma included, and
      // dropped when it has no predicates.
      {"struct S<T> where T: Copy, T: 'static, {}", "<T>", "<T>", "where T: Copy, T: 'static,"},
      {"struct S<T>(T) where T: Copy;", "<T>", "<T>", "where T: Copy"},
      {"struct S<T> where {}", "<T>", "<T>", ""},
      {"enum E where u8: Copy { A }", "", "", "where u8: Copy"},
  };
  for (const SplitCase& tc : cases) {
    SCOPED_TRACE(tc.item);
    SplitGenerics g = split(tc.item);
    EXPECT_TOKENS(g.impl_generics, tc.impl_generics);
    EXPECT_TOKENS(g.ty_generics, tc.ty_generics);
    EXPECT_TOKENS(g.where_clause, tc.where_clause);
  }
}

TEST_F(GenericsSplitTest, TokensKeepTheirSourceSpans) {
  SplitGenerics g = split("struct S<'a, T: Clone, const N: usize> where T: Copy { x: &'a T }");
  // <'a , T : Clone , const N : usize >
  const Token* impl = g.impl_generics.begin();
  EXPECT_EQ(covered(impl[0].span), "<");
  EXPECT_EQ(covered(impl[1].span), "'");
  EXPECT_EQ(covered(impl[2].span), "a");
  EXPECT_EQ(covered(impl[4].span), "T");
  EXPECT_EQ(covered(impl[5].span), ":");
  EXPECT_EQ(covered(impl[6].span), "Clone");
  EXPECT_EQ(covered(impl[8].span), "const");
  EXPECT_EQ(covered(impl[9].span), "N");
  EXPECT_EQ(covered(impl[11].span), "usize");
  EXPECT_EQ(covered(impl[12].span), ">");
  // The lifetime's apostrophe stays glued to its name.
  EXPECT_TRUE(impl[1].joint());

  const Token* ty = g.ty_generics.begin();
  EXPECT_EQ(covered(ty[2].span), "a");
  EXPECT_EQ(covered(ty[4].span), "T");
  EXPECT_EQ(covered(ty[6].span), "N");

  EXPECT_EQ(covered(g.where_clause.begin()[0].span), "where");
}

}  // namespace
}  // namespace fx
