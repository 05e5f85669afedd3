// Vec: value semantics over the arena, growth (its own elements as
// arguments, elements that own memory, the 32-bit limit), and what the
// checked and sanitizer builds catch.
#include "base/vec.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "base/str.h"
#include "tests/support/checks.h"
#include "tokens/context.h"

namespace fx {
namespace {

using testing::expect_reported;
using testing::internal_error_of;
using testing::MisuseCase;

// Growth needs an installed arena.
class VecTest : public ::testing::Test {
 protected:
  Context ctx_;
  ContextScope scope_{ctx_};
};

TEST_F(VecTest, CopiesDeeplyAndMovesByStealing) {
  Vec<int> a{1, 2, 3};
  Vec<int> b = a;
  b[0] = 9;
  b.push_back(4);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(b.size(), 4u);

  const int* storage = b.data();
  Vec<int> c = move(b);
  EXPECT_EQ(c.data(), storage);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(b.data(), nullptr);

  a = a;
  EXPECT_EQ(a.size(), 3u);
  a = c;
  EXPECT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0], 9);
  EXPECT_NE(a.data(), c.data());
}

TEST_F(VecTest, InsertAppendAndExtendKeepOrder) {
  Vec<int> v;
  for (int i = 0; i < 5; ++i) v.insert(v.begin(), i);
  v.insert(v.end(), 10);
  v.insert(v.begin() + 2, 20);
  EXPECT_EQ((std::vector<int>(v.begin(), v.end())), (std::vector<int>{4, 3, 20, 2, 1, 0, 10}));

  // Appending a range of its own elements across growth.
  v.append(v.data() + 1, 3);
  EXPECT_EQ((std::vector<int>(v.begin(), v.end())), (std::vector<int>{4, 3, 20, 2, 1, 0, 10, 3, 20, 2}));

  int* fresh = v.extend(3);
  fresh[0] = 7;
  fresh[1] = 8;
  fresh[2] = 9;
  EXPECT_EQ(v.size(), 13u);
  EXPECT_EQ(v.back(), 9);
  v.pop_back();
  EXPECT_EQ(v.back(), 8);
  v.clear();
  EXPECT_TRUE(v.empty());
  v.push_back(5);
  EXPECT_EQ(v.front(), 5);
}

// Elements that own arena memory are copied one by one, deeply; growth
// moves them by their bytes.
TEST_F(VecTest, ElementsThatOwnMemoryCopyDeeply) {
  static_assert(!std::is_trivially_copyable_v<String>);
  Vec<String> words;
  for (int i = 0; i < 100; ++i) words.push_back(to_string(static_cast<uint64_t>(i)));
  // An element of its own, copied while the Vec grows.
  for (int i = 0; i < 100; ++i) words.push_back(words[static_cast<size_t>(i)]);
  ASSERT_EQ(words.size(), 200u);
  EXPECT_EQ(words[199], "99");

  Vec<Vec<String>> nested;
  nested.emplace_back(words.data(), words.data() + 3);
  Vec<Vec<String>> copy = nested;
  copy[0][0] += "x";
  copy[0].push_back("new");
  EXPECT_EQ(nested[0][0], "0");
  EXPECT_EQ(nested[0].size(), 3u);
  EXPECT_EQ(copy[0][0], "0x");
  nested.append(copy.data(), copy.size());
  EXPECT_EQ(nested[1][3], "new");
}

// Capacities double in 64 bits up to the 32-bit limit; a request past it
// is an internal error, made before anything is allocated.
TEST_F(VecTest, GrowthIsComputedIn64BitsAndLimited) {
  struct Row {
    size_t capacity, needed, minimum, grown;
  };
  const Row rows[] = {
      {0, 1, 4, 4},
      {4, 5, 4, 8},
      {4, 100, 4, 100},
      {1u << 30, (1u << 30) + 1, 4, 1u << 31},
      // Twice 2^31 is past the limit; the table still grows, to the limit.
      {1u << 31, (1u << 31) + 1, 64, kMaxCount},
      {kMaxCount - 1, kMaxCount, 64, kMaxCount},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.capacity);
    EXPECT_EQ(grown_capacity(r.capacity, r.needed, r.minimum), r.grown);
  }
  EXPECT_EQ(internal_error_of([] { grown_capacity(kMaxCount, kMaxCount + 1, 4); }),
            "sequence too long for a 32-bit size");

  Vec<char> v{'a'};
  EXPECT_EQ(internal_error_of([&] { v.extend(kMaxCount); }), "sequence too long for a 32-bit size");
  EXPECT_EQ(internal_error_of([&] { v.reserve(kMaxCount + 1); }), "sequence too long for a 32-bit size");
  EXPECT_EQ(v.size(), 1u);
}

TEST_F(VecTest, CheckedBuildsReportEveryOutOfRangeAccess) {
  FX_REQUIRE_CHECKED();
  const MisuseCase cases[] = {
      {"index past the end",
       [] {
         (void)Vec<int>{1, 2, 3}[4];
       },
       "index 4 out of range for a sequence of 3"},
      {"index at the end",
       [] {
         const Vec<int> v{1, 2, 3};
         (void)v[3];
       },
       "index 3 out of range for a sequence of 3"},
      {"front of an empty Vec", [] { (void)Vec<int>().front(); }, "front on an empty sequence"},
      {"back of an empty Vec", [] { (void)Vec<int>().back(); }, "back on an empty sequence"},
      {"second pop_back",
       [] {
         Vec<int> v{1};
         v.pop_back();
         v.pop_back();
       },
       "pop_back on an empty sequence"},
      {"insert past the end",
       [] {
         Vec<int> v{1, 2, 3};
         v.reserve(8);
         v.insert(v.data() + 4, 0);
       },
       "index 4 out of range for a sequence of 3"},
      {"reversed range",
       [] {
         int values[2] = {1, 2};
         Vec<int> v(values + 2, values);
       },
       "a range that ends before it begins"},
  };
  expect_reported(cases);

  // A refused pop_back leaves the Vec as it was.
  Vec<int> v;
  (void)internal_error_of([&] { v.pop_back(); });
  EXPECT_EQ(v.size(), 0u);
}

// Reads that sanitizer builds must report.
void read_past_the_size() {
  Vec<int> v;
  v.reserve(8);
  v.push_back(1);
  volatile int past = v.data()[1];
  (void)past;
}
void read_a_popped_element() {
  Vec<int> v{1, 2};
  v.pop_back();
  volatile int popped = *v.end();
  (void)popped;
}
// Through a pointer kept into a buffer that growth moved away from.
void read_a_moved_buffer() {
  Vec<int> v{1};
  const int* old = v.data();
  (void)arena_alloc(8);
  for (int i = 0; i < 8; ++i) v.push_back(i);
  volatile int stale = *old;
  (void)stale;
}

// In sanitizer builds the capacity past the size is unreadable, so a read
// through a pointer past the end is reported even inside the buffer.
TEST_F(VecTest, SanitizerBuildsCatchReadsPastTheSize) {
  FX_REQUIRE_POISON();
  EXPECT_DEATH(read_past_the_size(), testing::kPoisonedRead);
  EXPECT_DEATH(read_a_popped_element(), testing::kPoisonedRead);
  EXPECT_DEATH(read_a_moved_buffer(), testing::kPoisonedRead);
  // What is within the size stays readable through every change.
  Vec<int> v;
  for (int i = 0; i < 100; ++i) v.push_back(i);
  v.insert(v.begin() + 50, -1);
  v.append(v.data(), 10);
  v.pop_back();
  long sum = 0;
  for (int x : v) sum += x;
  EXPECT_EQ(sum, 4950 - 1 + 36);
}

}  // namespace
}  // namespace fx
