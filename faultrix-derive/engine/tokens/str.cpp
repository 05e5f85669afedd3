// Text views and text building (str.h).
#include "tokens/str.h"

#include <cstring>

#include "tokens/arena.h"

namespace fx {

size_t Str::find(char c, size_t pos) const {
  for (size_t i = pos; i < n_; ++i) {
    if (p_[i] == c) return i;
  }
  return npos;
}

// An empty `s` matches at `pos` itself as long as `pos <= n_`, without reaching memcmp. Testing `i
// + s.n_ <= n_` keeps each comparison inside the text.
size_t Str::find(Str s, size_t pos) const {
  if (s.n_ > n_) return npos;
  for (size_t i = pos; i + s.n_ <= n_; ++i) {
    if (s.n_ == 0 || std::memcmp(p_ + i, s.p_, s.n_) == 0) return i;
  }
  return npos;
}

size_t Str::rfind(char c) const {
  // The decrement sits in the test, so the body sees n_ - 1 down to 0 and an empty view ends at
  // once.
  for (size_t i = n_; i-- > 0;) {
    if (p_[i] == c) return i;
  }
  return npos;
}

// Orders by unsigned bytes; when the common part is equal the shorter text comes first, so "ab" <
// "abc".
int Str::compare(Str other) const {
  size_t common = n_ < other.n_ ? n_ : other.n_;
  int c = common == 0 ? 0 : std::memcmp(p_, other.p_, common);
  if (c != 0) return c;
  return n_ < other.n_ ? -1 : (n_ > other.n_ ? 1 : 0);
}

void String::reserve_more(size_t extra) {
  size_t need = n_ + extra;
  if (need <= cap_) return;
  // Doubling keeps repeated appends cheap: from 32, a need of 33 gives 64, while a need of 100
  // gives exactly 100.
  size_t capacity = cap_ < 32 ? 32 : cap_ * 2;
  if (capacity < need) capacity = need;
  p_ = static_cast<char*>(arena_grow(p_, cap_, capacity));
  cap_ = capacity;
}

void String::append(Str s) {
  if (s.empty()) return;
  // The text may be part of this String, which growing can move.
  if (s.data() >= p_ && s.data() < p_ + n_ && n_ + s.size() > cap_) {
    // Taken before growing, because reserve_more replaces p_; the view is then rebuilt at the same
    // distance into the new block.
    size_t offset = static_cast<size_t>(s.data() - p_);
    reserve_more(s.size());
    s = Str(p_ + offset, s.size());
  } else {
    reserve_more(s.size());
  }
  std::memcpy(p_ + n_, s.data(), s.size());
  n_ += s.size();
}

void String::append(size_t count, char c) {
  if (count == 0) return;
  reserve_more(count);
  std::memset(p_ + n_, c, count);
  n_ += count;
}

void String::append_number(uint64_t value) {
  // The largest uint64_t, 18446744073709551615, has 20 digits.
  char digits[20];
  size_t n = 0;
  // Runs at least once, so 0 gives "0". Digits come out lowest first (42 as '2', '4') and are
  // copied backwards below.
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  reserve_more(n);
  while (n > 0) p_[n_++] = digits[--n];
}

const char* String::c_str() {
  // The terminator is not counted in n_, so the next append overwrites it.
  reserve_more(1);
  p_[n_] = '\0';
  return p_;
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
// Extends the temporary itself, so a chain of `+` keeps filling one String.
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
