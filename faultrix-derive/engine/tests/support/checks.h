// Helpers for the container tests: what a checked operation reports, and
// whether this build checks at all.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/check.h"
#include "base/fail.h"
#include "base/poison.h"

namespace fx::testing {

// Runs `operation` and returns the message of the InternalError it threw,
// or "(no error)".
template <class Operation>
std::string internal_error_of(Operation operation) {
  try {
    operation();
  } catch (const InternalError& e) {
    return e.message;
  }
  return "(no error)";
}

// One misuse that a checked build must report, with its message.
struct MisuseCase {
  const char* what;
  void (*operation)();
  const char* message;
};

template <size_t N>
void expect_reported(const MisuseCase (&cases)[N]) {
  for (const MisuseCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(internal_error_of(c.operation), c.message);
  }
}

// ASan's report for memory the arena or a Vec marked unreadable.
inline constexpr const char* kPoisonedRead = "AddressSanitizer: (use-after-poison|container-overflow)";

}  // namespace fx::testing

// Skips a test of the checks in a build without them (a Release build of
// the tests); the Debug, sanitizer and fuzzer builds check.
#define FX_REQUIRE_CHECKED()                                \
  do {                                                      \
    if (!::fx::kChecked) GTEST_SKIP() << "unchecked build"; \
  } while (0)

// Skips a test of ASan poisoning in a build without ASan.
#define FX_REQUIRE_POISON()                                   \
  do {                                                        \
    if (!::fx::kPoison) GTEST_SKIP() << "built without ASan"; \
  } while (0)
