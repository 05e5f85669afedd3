// Raw-prefix-insensitive identity of identifiers and members, and the local
// names generated code uses for them.
#include "derive/unraw.h"

#include "syntax/parse.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

class UnrawTest : public testing::EngineTest {};

TEST_F(UnrawTest, IdentityIgnoresRawPrefixButWrittenEqualityDoesNot) {
  IdentUnraw raw_kind("r#kind", Span{1});
  IdentUnraw kind("kind", Span{2});
  EXPECT_EQ(raw_kind, kind);
  EXPECT_EQ(raw_kind.stripped(), "kind");
  EXPECT_FALSE(IdentUnraw("r#source", Span{}).equals_written("source"));
  EXPECT_TRUE(IdentUnraw("source", Span{}).equals_written("source"));
  // Ordering uses stripped names: "kind" < "type".
  EXPECT_TRUE(IdentUnraw("kind", Span{}) < IdentUnraw("r#type", Span{}));
  EXPECT_FALSE(IdentUnraw("r#type", Span{}) < IdentUnraw("kind", Span{}));
}

TEST_F(UnrawTest, MembersCompareByStrippedNameOrIndex) {
  MemberUnraw a = MemberUnraw::unnamed(0, Span{3});
  MemberUnraw b = MemberUnraw::unnamed(0, Span{4});
  EXPECT_EQ(a, b);
  EXPECT_NE(a, MemberUnraw::unnamed(1));
  MemberUnraw named0 = MemberUnraw::named(IdentUnraw("r#type", Span{}));
  EXPECT_EQ(named0, MemberUnraw::named(IdentUnraw("type", Span{})));
  // A name never equals a position, even one that prints the same.
  EXPECT_NE(MemberUnraw::named(IdentUnraw("0", Span{})), a);
  EXPECT_FALSE(a.equals_written("0"));

  // Spans never take part.
  EXPECT_EQ(named0, MemberUnraw::named(IdentUnraw("type", Span{9})));
  EXPECT_NE(named0, MemberUnraw::named(IdentUnraw("kind", Span{})));

  EXPECT_EQ(named0.text(), "type");
  EXPECT_EQ(MemberUnraw::unnamed(12).text(), "12");
}

TEST_F(UnrawTest, LocalFormOfIdentifiers) {
  struct Row {
    const char* written;
    const char* local;
    bool at_call_site;
  };
  const Row rows[] = {
      {"r#type", "r#type", true},
      {"r#match", "r#match", true},
      {"r#fn", "r#fn", true},
      {"r#union", "union", false},
      {"r#kind", "kind", false},
      {"kind", "kind", false},
      {"self", "self", false},
      {"Self", "Self", false},
      {"super", "super", false},
      {"crate", "crate", false},
      {"_", "_", false},
      {"r#async", "r#async", true},
      // Reserved from the 2024 edition on; `r#gen` is valid in every
      // edition, so the local is always raw.
      {"r#gen", "r#gen", true},
      {"gen", "r#gen", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.written);
    Span own{7};
    TokenStream out = IdentUnraw(row.written, own).to_local();
    ASSERT_EQ(out.entry_count(), 1u);
    EXPECT_EQ(out.begin()->text, row.local);
    EXPECT_EQ(out.begin()->span, row.at_call_site ? Span::call_site() : own);
    EXPECT_EQ(IdentUnraw(row.written, own).local_text(), row.local);
  }
}

TEST_F(UnrawTest, MemberTokens) {
  TokenStream pos = MemberUnraw::unnamed(2, Span{5}).to_tokens();
  ASSERT_EQ(pos.entry_count(), 1u);
  EXPECT_TRUE(pos.begin()->is_literal());
  EXPECT_EQ(pos.begin()->text, "2");
  EXPECT_EQ(pos.begin()->span, Span{5});

  TokenStream named = MemberUnraw::named(IdentUnraw("r#type", Span{6})).to_tokens();
  ASSERT_EQ(named.entry_count(), 1u);
  EXPECT_TRUE(named.begin()->is_ident("r#type"));
}

// The parser's reserved words plus the keywords that begin paths: one of
// each kind, the words that merely look like keywords, and the two sets'
// relation over all of them.
TEST_F(UnrawTest, KeywordSet) {
  for (const char* w : {"_", "as", "fn", "typeof", "abstract", "yield", "crate", "self", "Self", "super"}) {
    EXPECT_TRUE(is_keyword(w)) << w;
  }
  for (const char* w : {"union", "auto", "raw", "kind", "source", "r#type", "", "selff", "Type", "gen"}) {
    EXPECT_FALSE(is_keyword(w)) << w;
  }
  for (const char* w : {"_", "as", "typeof", "crate", "self", "Self", "super", "union", "gen", "r#fn"}) {
    EXPECT_EQ(is_keyword(w), is_reserved_word(w) || cannot_be_raw(w)) << w;
  }
}

}  // namespace
}  // namespace fx
