// Text views and text building (str.h).
#include "base/str.h"

#include <cstring>

#include "base/arena.h"
#include "base/poison.h"

namespace fx {

size_t Str::find(char c, size_t pos) const {
  for (size_t i = pos; i < n_; ++i) {
    if (p_[i] == c) return i;
  }
  return npos;
}

size_t Str::find(Str s, size_t pos) const {
  if (s.n_ > n_) return npos;
  for (size_t i = pos; i + s.n_ <= n_; ++i) {
    // An empty `s` matches at the first position tried, even at n_, and its possibly null data
    // never reaches memcmp.
    if (s.n_ == 0 || std::memcmp(p_ + i, s.p_, s.n_) == 0) return i;
  }
  return npos;
}

int Str::compare(Str other) const {
  size_t common = n_ < other.n_ ? n_ : other.n_;
  // memcmp orders bytes as unsigned char. When the common part is equal the length decides: "ab"
  // against "abc" compares 2 bytes, gets 0 and returns -1.
  int c = common == 0 ? 0 : std::memcmp(p_, other.p_, common);
  if (c != 0) return c;
  return n_ < other.n_ ? -1 : (n_ > other.n_ ? 1 : 0);
}

void String::append(size_t count, char c) {
  if (count == 0) return;
  std::memset(chars_.extend(count), c, count);
}

void String::append_number(uint64_t value) {
  // 20 digits hold the largest uint64_t, and the do loop still writes one digit for 0.
  char digits[20];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char* out = chars_.extend(n);
  // The digits were collected lowest first, so 305 is held as 5, 0, 3 and copied out backwards.
  for (size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
}

const char* String::c_str() {
  // Pushing and popping makes room for the NUL and leaves it just past the text with size()
  // unchanged. The push may move the text, so views taken earlier may go stale, and the next
  // append overwrites the NUL.
  chars_.push_back('\0');
  chars_.pop_back();
  // The NUL stays readable in sanitizer builds, where a Vec's capacity
  // past its size is not.
  unpoison(chars_.data() + chars_.size(), 1);
  return chars_.data();
}

String operator+(Str a, Str b) {
  String out(a);
  out.append(b);
  return out;
}
String operator+(const String& a, Str b) { return a.view() + b; }
String operator+(const String& a, const String& b) { return a.view() + b.view(); }
String operator+(Str a, const String& b) { return a + b.view(); }
String operator+(const String& a, const char* b) { return a.view() + Str(b); }
String operator+(const char* a, const String& b) { return Str(a) + b.view(); }
String operator+(const String& a, char c) {
  String out(a);
  out.push_back(c);
  return out;
}
// The overloads taking an expiring left side append to that String itself, so in a chain such as a
// + b + c only the first step starts a new String from a copy.
String operator+(String&& a, Str b) {
  a.append(b);
  return move(a);
}
String operator+(String&& a, const char* b) {
  a.append(Str(b));
  return move(a);
}
String operator+(String&& a, const String& b) {
  a.append(b.view());
  return move(a);
}
String operator+(String&& a, char c) {
  a.push_back(c);
  return move(a);
}

String to_string(uint64_t value) {
  String out;
  out.append_number(value);
  return out;
}

}  // namespace fx
