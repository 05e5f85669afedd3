// What a failed container check reports (check.h). The messages are built
// on the stack: a check may fail where no arena is installed.
#include "base/check.h"

#include <cstddef>

#include "base/fail.h"
#include "base/str.h"

namespace fx::check_detail {

// Decimal digits of `value`, written backwards from the end of `buf`.
Str digits(uint64_t value, char (&buf)[20]) {
  size_t k = sizeof buf;
  do {
    buf[--k] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return Str(buf + k, sizeof buf - k);
}

}  // namespace fx::check_detail

namespace fx {

void index_out_of_range(uint64_t index, uint64_t size) {
  char a[20], b[20];
  internal_error("index ", check_detail::digits(index, a), " out of range for a sequence of ",
                 check_detail::digits(size, b));
}

void empty_access(const char* operation) { internal_error(operation, " on an empty sequence"); }

void empty_opt_access() { internal_error("access to an empty Opt"); }

void count_out_of_range(const char* operation, uint64_t count, uint64_t size) {
  char a[20], b[20];
  internal_error(operation, "(", check_detail::digits(count, a), ") past the end of a sequence of ",
                 check_detail::digits(size, b));
}

void reversed_range() { internal_error("a range that ends before it begins"); }

void sequence_too_long() { internal_error("sequence too long for a 32-bit size"); }

}  // namespace fx
