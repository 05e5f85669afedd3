// Opt: an optional value, and access to an empty one in checked builds.
#include "base/opt.h"

#include <gtest/gtest.h>

#include "base/str.h"
#include "tests/support/checks.h"

namespace fx {
namespace {

using testing::expect_reported;
using testing::MisuseCase;

// Exercises Opt<int> and Opt<Str> both when they hold a value and when they hold none. The helper
// turns either a plain int or `none` into an Opt on return, so one function supplies both states.
// The misuse test passes small lambdas to expect_reported, after FX_REQUIRE_CHECKED.
Opt<int> parsed(bool ok) {
  if (!ok) return none;
  return 7;
}

TEST(OptTest, HoldsAValueOrNothing) {
  Opt<int> empty;
  EXPECT_FALSE(empty);
  EXPECT_FALSE(empty.has_value());
  EXPECT_EQ(empty.value_or(3), 3);

  Opt<int> seven = parsed(true);
  ASSERT_TRUE(seven);
  EXPECT_EQ(*seven, 7);
  *seven = 8;
  EXPECT_EQ(seven.value_or(3), 8);
  EXPECT_FALSE(parsed(false));

  Opt<Str> text = Str("abc");
  EXPECT_EQ(text->size(), 3u);
  Opt<Str> copy = text;
  EXPECT_EQ(*copy, "abc");
}

TEST(OptTest, CheckedBuildsReportAccessToAnEmptyOpt) {
  FX_REQUIRE_CHECKED();
  const MisuseCase cases[] = {
      {"operator*", [] { (void)*Opt<int>(); }, "access to an empty Opt"},
      {"operator* of a const Opt",
       [] {
         // A const object can only use an operator* callable on const, so this row is kept apart
         // from the mutable one.
         const Opt<int> empty = none;
         (void)*empty;
       },
       "access to an empty Opt"},
      {"operator->", [] { (void)Opt<Str>()->size(); }, "access to an empty Opt"},
  };
  expect_reported(cases);
}

}  // namespace
}  // namespace fx
