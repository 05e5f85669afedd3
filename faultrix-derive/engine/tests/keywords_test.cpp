// The keyword table: each class of every kind of word, and words next to
// keywords in the table's sort order or at its length limit.
#include "tokens/keywords.h"

#include <gtest/gtest.h>

namespace fx {
namespace {

TEST(KeywordsTest, EachWordHasItsClasses) {
  struct Row {
    const char* word;
    bool reserved, path_start, since_2018, since_2024;
  } rows[] = {
      {"fn", true, false, false, false},
      {"abstract", true, false, false, false},
      {"yield", true, false, false, false},
      {"_", true, true, false, false},
      {"crate", false, true, false, false},
      {"self", false, true, false, false},
      {"Self", false, true, false, false},
      {"super", false, true, false, false},
      {"async", true, false, true, false},
      {"await", true, false, true, false},
      {"dyn", true, false, true, false},
      {"try", true, false, true, false},
      {"gen", false, false, false, true},
      // Not keywords: unreserved words, near misses, longer than any
      // keyword, another case, raw, empty.
      {"union", false, false, false, false},
      {"auto", false, false, false, false},
      {"abstracts", false, false, false, false},
      {"__", false, false, false, false},
      {"SELF", false, false, false, false},
      {"Fn", false, false, false, false},
      {"r#fn", false, false, false, false},
      {"", false, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(is_reserved_word(row.word), row.reserved);
    EXPECT_EQ(cannot_be_raw(row.word), row.path_start);
    EXPECT_EQ(is_keyword(row.word), row.reserved || row.path_start);
    EXPECT_EQ(is_later_edition_keyword(row.word), row.since_2018);
    EXPECT_EQ(is_2024_edition_keyword(row.word), row.since_2024);
  }
}

}  // namespace
}  // namespace fx
