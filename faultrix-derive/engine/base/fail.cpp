// Throwing InternalError (fail.h).
#include "base/fail.h"

#include <cstring>

#include "base/str.h"

namespace fx::fail_detail {

// Appends `s` to the message, keeping room for the final NUL.
void put(InternalError& e, size_t& n, Str s) {
  // One byte is held back for the NUL. With n at 250, room is 256 - 1 - 250 = 5, so a longer piece
  // is cut to 5 bytes, and once n is 255 later pieces add nothing.
  size_t room = sizeof e.message - 1 - n;
  size_t take = s.size() < room ? s.size() : room;
  // An omitted piece is a default Str with null data, which must not reach memcpy.
  if (take != 0) std::memcpy(e.message + n, s.data(), take);
  n += take;
}

}  // namespace fx::fail_detail

namespace fx {

void internal_error(Str a, Str b, Str c, Str d, Str e, Str f) {
  InternalError error;
  size_t n = 0;
  fail_detail::put(error, n, a);
  fail_detail::put(error, n, b);
  fail_detail::put(error, n, c);
  fail_detail::put(error, n, d);
  fail_detail::put(error, n, e);
  fail_detail::put(error, n, f);
  error.message[n] = '\0';
  throw error;
}

void internal_error_number(Str a, uint64_t number, Str b) {
  char digits[21];
  size_t k = sizeof digits;
  do {
    digits[--k] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  // The digits sit in this frame, which is enough because their bytes are copied into the error
  // before it is thrown.
  internal_error(a, Str(digits + k, sizeof digits - k), b);
}

}  // namespace fx
