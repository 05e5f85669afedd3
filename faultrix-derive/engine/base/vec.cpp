// The part of every Vec that does not depend on the element type (vec.h).
//
// In sanitizer builds the capacity past a Vec's size is marked unreadable
// (poison.h), so a read through a pointer or index past the end is
// reported even where it stays inside the buffer. Every change of size or
// buffer below keeps that mark: the buffer is made readable in full before
// it is copied or moved, and marked again after.
#include "base/vec.h"

#include <cstring>

namespace fx {

size_t grown_capacity(size_t capacity, size_t needed, size_t minimum) {
  if (needed > kMaxCount) sequence_too_long();
  size_t doubled = capacity < minimum ? minimum : 2 * capacity;
  if (doubled > kMaxCount) doubled = kMaxCount;
  return needed > doubled ? needed : doubled;
}

void VecCore::mark_raw(size_t old_n, size_t elem) const {
  if (!kPoison || cap_ == 0) return;
  char* p = static_cast<char*>(p_);
  mark_sequence(p, p + cap_ * elem, p + old_n * elem, p + n_ * elem);
}

void VecCore::reserve_raw(size_t n, size_t elem) {
  if (n <= cap_) return;
  if (n > kMaxCount) sequence_too_long();
  char* p = static_cast<char*>(p_);
  // The whole buffer readable for the copy; the arena takes back what it
  // leaves behind.
  if (kPoison && cap_ != 0) mark_sequence(p, p + cap_ * elem, p + n_ * elem, p + cap_ * elem);
  p = static_cast<char*>(arena_grow(p_, cap_ * elem, n * elem));
  p_ = p;
  cap_ = static_cast<uint32_t>(n);
  if (kPoison) mark_sequence(p, p + cap_ * elem, p + cap_ * elem, p + n_ * elem);
}

void* VecCore::extend_raw(size_t n, size_t elem, const void** alias) {
  // 64-bit arithmetic: n_ + n cannot wrap, and the checks keep every size
  // the Vec stores within 32 bits.
  size_t need = static_cast<size_t>(n_) + n;
  if (need > kMaxCount) sequence_too_long();
  if (need > cap_) {
    const char* first = alias ? static_cast<const char*>(*alias) : nullptr;
    char* p = static_cast<char*>(p_);
    bool own = first != nullptr && first >= p && first < p + static_cast<size_t>(n_) * elem;
    size_t offset = own ? static_cast<size_t>(first - p) : 0;
    reserve_raw(grown_capacity(cap_, need, 4), elem);
    if (own) *alias = static_cast<char*>(p_) + offset;
  }
  size_t old = n_;
  n_ = static_cast<uint32_t>(need);
  if (kPoison) mark_raw(old, elem);
  return static_cast<char*>(p_) + old * elem;
}

void VecCore::append_raw(const void* first, size_t n, size_t elem) {
  if (n == 0) return;
  void* to = extend_raw(n, elem, &first);
  std::memcpy(to, first, n * elem);
}

void* VecCore::open_raw(size_t at, size_t elem) {
  char* hole = static_cast<char*>(extend_raw(1, elem, nullptr)) - (static_cast<size_t>(n_) - 1 - at) * elem;
  std::memmove(hole + elem, hole, (static_cast<size_t>(n_) - 1 - at) * elem);
  return hole;
}

}  // namespace fx
