// Str and String: the members the engine calls, with std::string_view's
// and std::string's meaning, and what the checked builds catch.
#include "base/str.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/checks.h"
#include "tests/support/text.h"
#include "tokens/context.h"

namespace fx {
namespace {

using testing::expect_reported;
using testing::MisuseCase;

// Pins down Str, a view over bytes, and String, which holds its own text, against literal results.
// The fixture installs a Context around each test body. The first two tests cover ordinary use and
// edge cases; the last passes captureless lambdas to expect_reported, which compares the message
// of the InternalError each one throws, and skips itself where the build has no checks.
class StrTest : public ::testing::Test {
 protected:
  Context ctx_;
  // Declared after ctx_, so it is built on a live Context and destroyed before it.
  ContextScope scope_{ctx_};
};

TEST_F(StrTest, ViewsFindCompareAndSlice) {
  Str s("a::b::c");
  EXPECT_EQ(s.find(':'), 1u);
  EXPECT_EQ(s.find(':', 3), 4u);
  EXPECT_EQ(s.find('x'), Str::npos);
  EXPECT_EQ(s.find("::c"), 4u);
  EXPECT_EQ(s.find(""), 0u);
  // The only b is at index 3, so a search starting at 4 misses it.
  EXPECT_EQ(s.find("b", 4), Str::npos);
  EXPECT_EQ(Str("ab").find("abc"), Str::npos);
  EXPECT_EQ(s.substr(3, 1), "b");
  // A start past the end gives an empty view rather than failing.
  EXPECT_EQ(s.substr(100), "");
  EXPECT_EQ(s.substr(3, 100), "b::c");

  Str rest = s;
  rest.remove_prefix(3);
  EXPECT_EQ(rest, "b::c");
  rest.remove_prefix(rest.size());
  EXPECT_TRUE(rest.empty());

  // Ordered as bytes, a prefix first.
  EXPECT_LT(Str("ab"), Str("abc"));
  EXPECT_LT(Str("ab"), Str("b"));
  EXPECT_LT(Str(""), Str("a"));
  EXPECT_FALSE(Str("b") < Str("b"));
  // Bytes must compare unsigned: as signed chars, 0x80 would be -128 and sort before 0x7f.
  EXPECT_LT(Str("\x7f"), Str("\x80"));
  EXPECT_EQ(Str(), Str(""));
  EXPECT_EQ(Str(nullptr), "");
}

TEST_F(StrTest, StringsBuildTextAndCopyDeeply) {
  String s("x");
  s += 'y';
  s += Str("z");
  s.append(3, '.');
  s.append_number(0);
  // The largest 64-bit value, 20 digits; the 0 before them in the expected text comes from the
  // previous call.
  s.append_number(18446744073709551615u);
  EXPECT_EQ(s, "xyz...018446744073709551615");

  // Its own text as argument, across growth.
  String self("ab");
  // Two bytes doubled ten times give 2 * 1024 = 2048.
  for (int i = 0; i < 10; ++i) self += self;
  EXPECT_EQ(self.size(), 2048u);
  // The source is a view of the string's own last two bytes, so assignment must cope with overlap.
  self = self.view().substr(2046);
  EXPECT_EQ(self, "ab");

  String copy = self;
  copy += "c";
  EXPECT_EQ(self, "ab");
  EXPECT_EQ(copy, "abc");
  EXPECT_EQ(String("a") + "b" + String("c") + 'd', "abcd");

  const char* c = copy.c_str();
  EXPECT_EQ(std::strlen(c), 3u);
  EXPECT_EQ(copy.size(), 3u);
  EXPECT_EQ(to_string(42), "42");
}

TEST_F(StrTest, CheckedBuildsReportOutOfRangeAccessAndSlicing) {
  FX_REQUIRE_CHECKED();
  const MisuseCase cases[] = {
      {"index at the end", [] { (void)Str("ab")[2]; }, "index 2 out of range for a sequence of 2"},
      {"front of an empty view", [] { (void)Str().front(); }, "front on an empty sequence"},
      {"back of an empty view", [] { (void)Str("").back(); }, "back on an empty sequence"},
      {"remove_prefix past the end",
       [] {
         Str s("ab");
         s.remove_prefix(5);
       },
       "remove_prefix(5) past the end of a sequence of 2"},
  };
  expect_reported(cases);
}

}  // namespace
}  // namespace fx
