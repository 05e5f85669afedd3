// The keyword sets: each kind of keyword in each set it belongs to, and
// words next to keywords in sort order or at the lookup's length limit.
#include <gtest/gtest.h>

#include "derive/unraw.h"
#include "syntax/parse.h"
#include "tokens/token.h"

namespace fx {
namespace {

TEST(KeywordsTest, EachWordHasItsClasses) {
  struct Row {
    const char* word;
    bool reserved, path_start, since_2018;
  } rows[] = {
      {"fn", true, false, false},
      {"abstract", true, false, false},
      {"yield", true, false, false},
      {"_", true, true, false},
      {"crate", false, true, false},
      {"self", false, true, false},
      {"Self", false, true, false},
      {"super", false, true, false},
      {"async", true, false, true},
      {"await", true, false, true},
      {"dyn", true, false, true},
      {"try", true, false, true},
      {"gen", false, false, false},
      // Not keywords: unreserved words, near misses, longer than any
      // keyword, another case, raw, empty.
      {"union", false, false, false},
      {"auto", false, false, false},
      {"abstracts", false, false, false},
      {"__", false, false, false},
      {"SELF", false, false, false},
      {"Fn", false, false, false},
      {"r#fn", false, false, false},
      {"", false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(is_reserved_word(row.word), row.reserved);
    EXPECT_EQ(cannot_be_raw(row.word), row.path_start);
    EXPECT_EQ(is_keyword(row.word), row.reserved || row.path_start);
    EXPECT_EQ(is_later_edition_keyword(row.word), row.since_2018);
  }
}

}  // namespace
}  // namespace fx
