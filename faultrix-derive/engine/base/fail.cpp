// Throwing InternalError (fail.h).
#include "base/fail.h"

#include <cstring>

#include "base/str.h"
#include "base/vec.h"

namespace fx::fail_detail {

// Appends `s` to the message, keeping room for the final NUL.
void put(InternalError& e, size_t& n, Str s) {
  size_t room = sizeof e.message - 1 - n;
  size_t take = s.size() < room ? s.size() : room;
  if (take != 0) std::memcpy(e.message + n, s.data(), take);
  n += take;
}

}  // namespace fx::fail_detail

namespace fx {

void internal_error(Str a, Str b, Str c, Str d) {
  InternalError e;
  size_t n = 0;
  fail_detail::put(e, n, a);
  fail_detail::put(e, n, b);
  fail_detail::put(e, n, c);
  fail_detail::put(e, n, d);
  e.message[n] = '\0';
  throw e;
}

void internal_error_number(Str a, uint64_t number, Str b) {
  char digits[21];
  size_t k = sizeof digits;
  do {
    digits[--k] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  internal_error(a, Str(digits + k, sizeof digits - k), b);
}

void sequence_too_long() { internal_error("sequence too long for a 32-bit size"); }

void index_out_of_range(uint64_t index, uint64_t size) {
  String message("index ");
  message.append_number(index);
  message += " out of range for a sequence of ";
  message.append_number(size);
  internal_error(message);
}

}  // namespace fx
