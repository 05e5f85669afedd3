// SortedSet, and Pair as its key: ordered iteration, one entry per
// equivalent value.
#include "base/sorted_set.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "base/pair.h"
#include "base/str.h"
#include "tests/support/text.h"
#include "tokens/context.h"

namespace fx {
namespace {

class SortedSetTest : public ::testing::Test {
 protected:
  Context ctx_;
  ContextScope scope_{ctx_};
};

TEST_F(SortedSetTest, KeepsOneOfEachInOrder) {
  SortedSet<Str> names;
  EXPECT_TRUE(names.empty());
  for (const char* n : {"source", "backtrace", "from", "source", "a", "from"}) names.insert(n);
  std::vector<std::string> seen;
  for (Str n : names) seen.emplace_back(n);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "backtrace", "from", "source"}));
  EXPECT_FALSE(names.insert("a"));
  EXPECT_TRUE(names.insert("z"));
  EXPECT_TRUE(names.contains("backtrace"));
  EXPECT_FALSE(names.contains("b"));
  EXPECT_EQ(names.count("z"), 1u);
  EXPECT_EQ(names.size(), 5u);

  // Many values in reverse order land sorted.
  SortedSet<int> numbers;
  for (int i = 300; i > 0; --i) numbers.insert(i % 150);
  ASSERT_EQ(numbers.size(), 150u);
  int expected = 0;
  for (int n : numbers) EXPECT_EQ(n, expected++);
}

// Pairs order by the first member, then the second, and are plain values
// that a Vec moves by their bytes.
TEST_F(SortedSetTest, PairsOrderMemberByMember) {
  static_assert(std::is_trivially_copyable_v<Pair<uint32_t, Str>>);
  using P = Pair<int, int>;
  EXPECT_LT(P(1, 9), P(2, 0));
  EXPECT_LT(P(1, 1), P(1, 2));
  EXPECT_FALSE(P(1, 2) < P(1, 2));
  EXPECT_FALSE(P(2, 0) < P(1, 9));

  SortedSet<P> set;
  for (P p : {P(2, 1), P(1, 2), P(2, 0), P(1, 2), P(0, 5)}) set.insert(p);
  std::vector<std::pair<int, int>> seen;
  for (const P& p : set) seen.emplace_back(p.first, p.second);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 5}, {1, 2}, {2, 0}, {2, 1}}));
}

}  // namespace
}  // namespace fx
