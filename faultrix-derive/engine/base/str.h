// Text: `Str`, a borrowed view of bytes, and `String`, text being built.
//
// The engine's own replacements for std::string_view and std::string. The
// standard headers cost more to compile than the engine uses of them (about
// 0.15 s and 0.3 s per unit with g++, in every user's cold build); these
// offer the members the engine calls, with the same meaning.
//
// A Str points into the bridge's input buffer, a template's store, the
// per-call arena or a string literal; it never owns its bytes. A String
// keeps its bytes in the per-call arena (so it needs an installed Context),
// copies deeply like std::string, and has no destructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/check.h"
#include "base/vec.h"

namespace fx {

// The length of a NUL-terminated string. Outside constant evaluation it is
// strlen, which the compilers fold for a literal and call otherwise: the
// loop written out would be compiled, and run, at every Str made from a
// literal.
constexpr size_t c_string_length(const char* s) {
  if (std::is_constant_evaluated()) {
    size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
  }
  return std::strlen(s);
}

class Str {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  constexpr Str() = default;
  constexpr Str(const char* s) : p_(s), n_(s ? c_string_length(s) : 0) {}
  constexpr Str(const char* s, size_t n) : p_(s), n_(n) {}
  // Any string type with data() and size() views as a Str: a String, and
  // the standard strings of tests and tools.
  template <class S, class = decltype(static_cast<const char*>(static_cast<const S*>(nullptr)->data())),
            class = decltype(static_cast<const S*>(nullptr)->size())>
  constexpr Str(const S& s) : p_(s.data()), n_(s.size()) {}
  // And converts explicitly to any type built from (pointer, length).
  template <class S, class = decltype(S(static_cast<const char*>(nullptr), size_t{0}))>
  explicit operator S() const {
    return S(p_, n_);
  }

  constexpr const char* data() const { return p_; }
  constexpr size_t size() const { return n_; }
  constexpr bool empty() const { return n_ == 0; }
  constexpr char operator[](size_t i) const {
    if constexpr (kChecked) {
      if (i >= n_) index_out_of_range(i, n_);
    }
    return p_[i];
  }
  constexpr char front() const {
    if constexpr (kChecked) {
      if (n_ == 0) empty_access("front");
    }
    return p_[0];
  }
  constexpr char back() const {
    if constexpr (kChecked) {
      if (n_ == 0) empty_access("back");
    }
    return p_[n_ - 1];
  }
  constexpr const char* begin() const { return p_; }
  constexpr const char* end() const { return p_ + n_; }

  // Like std::string_view's, except that a `pos` past the end gives an
  // empty view instead of throwing.
  constexpr Str substr(size_t pos, size_t n = npos) const {
    if (pos > n_) pos = n_;
    size_t rest = n_ - pos;
    return Str(p_ + pos, n < rest ? n : rest);
  }
  constexpr void remove_prefix(size_t k) {
    if constexpr (kChecked) {
      if (k > n_) count_out_of_range("remove_prefix", k, n_);
    }
    p_ += k;
    n_ -= k;
  }

  // First position of `c` (or of `s`) at or after `pos`, or npos.
  size_t find(char c, size_t pos = 0) const;
  size_t find(Str s, size_t pos = 0) const;
  // <0, 0, >0 as memcmp, shorter first on a common prefix.
  int compare(Str other) const;

 private:
  const char* p_ = nullptr;
  size_t n_ = 0;
};

// A Str is the text of every token.
static_assert(sizeof(Str) == 16, "Str grew");

inline bool operator==(Str a, Str b) {
  return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
}
inline bool operator!=(Str a, Str b) { return !(a == b); }
// Exact overloads, so that comparing with a literal never has to choose
// between converting to Str and converting to String.
inline bool operator==(Str a, const char* b) { return a == Str(b); }
inline bool operator==(const char* a, Str b) { return Str(a) == b; }
inline bool operator!=(Str a, const char* b) { return !(a == Str(b)); }
inline bool operator!=(const char* a, Str b) { return !(Str(a) == b); }
inline bool operator<(Str a, Str b) { return a.compare(b) < 0; }

class String {
 public:
  String() = default;
  String(Str s) { append(s); }
  String(const char* s) { append(Str(s)); }
  String(size_t count, char c) { append(count, c); }
  String& operator=(const char* s) { return *this = Str(s); }
  String& operator=(Str s) {
    // `s` may view this String's own text.
    Vec<char> copy(s.data(), s.data() + s.size());
    chars_ = move(copy);
    return *this;
  }

  size_t size() const { return chars_.size(); }
  bool empty() const { return chars_.empty(); }
  const char* data() const { return chars_.data(); }
  char* data() { return chars_.data(); }
  const char* begin() const { return chars_.begin(); }
  const char* end() const { return chars_.end(); }
  Str view() const { return Str(chars_.data(), chars_.size()); }
  // (A String converts to Str through Str's constructor for string types.)
  template <class S, class = decltype(S(static_cast<const char*>(nullptr), size_t{0}))>
  explicit operator S() const {
    return S(chars_.data(), chars_.size());
  }
  size_t find(Str s, size_t pos = 0) const { return view().find(s, pos); }
  // The text followed by a NUL byte (not counted in size()).
  const char* c_str();

  void push_back(char c) { chars_.push_back(c); }
  // `s` may view this String's own text.
  void append(Str s) { chars_.append(s.data(), s.size()); }
  void append(size_t count, char c);
  // The decimal digits of `value`.
  void append_number(uint64_t value);
  String& operator+=(Str s) {
    append(s);
    return *this;
  }
  String& operator+=(const char* s) {
    append(Str(s));
    return *this;
  }
  String& operator+=(const String& s) {
    append(s.view());
    return *this;
  }
  String& operator+=(char c) {
    push_back(c);
    return *this;
  }
  void reserve(size_t n) { chars_.reserve(n); }

 private:
  Vec<char> chars_;
};

// Concatenation; each result is a new String.
String operator+(Str a, Str b);
String operator+(const String& a, Str b);
String operator+(const String& a, const String& b);
String operator+(Str a, const String& b);
String operator+(const String& a, const char* b);
String operator+(const char* a, const String& b);
String operator+(const String& a, char c);
String operator+(String&& a, Str b);
String operator+(String&& a, const char* b);
String operator+(String&& a, const String& b);
String operator+(String&& a, char c);

inline bool operator==(const String& a, const String& b) { return a.view() == b.view(); }
inline bool operator==(const String& a, Str b) { return a.view() == b; }
inline bool operator==(Str a, const String& b) { return a == b.view(); }
inline bool operator==(const String& a, const char* b) { return a.view() == Str(b); }
inline bool operator!=(const String& a, const String& b) { return a.view() != b.view(); }
inline bool operator!=(const String& a, Str b) { return a.view() != b; }
inline bool operator!=(Str a, const String& b) { return a != b.view(); }
inline bool operator!=(const String& a, const char* b) { return a.view() != Str(b); }
inline bool operator<(const String& a, const String& b) { return a.view() < b.view(); }

// Decimal text of a number.
String to_string(uint64_t value);

}  // namespace fx
