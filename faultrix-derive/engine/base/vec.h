// `Vec<T>`: the engine's growable array, kept in the per-call arena.
//
// It replaces std::vector, whose instances over the engine's element types
// were most of the engine's compile time. A Vec copies deeply and moves by
// stealing, like std::vector, but has no destructor: its memory belongs to
// the installed arena and is released with it (arena.h). So T must be
// trivially destructible, and growing relocates elements by copying their
// bytes (no element may point into itself). Growing needs an installed
// arena (a call's Context installs one); a Vec that never grows needs none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

#include "base/arena.h"
#include "base/check.h"

namespace fx {

template <class T>
class Vec {
 public:
  Vec() = default;
  Vec(std::initializer_list<T> values) { append(values.begin(), values.size()); }
  Vec(size_t n, const T& value) {
    reserve(n);
    for (size_t i = 0; i < n; ++i) push_back(value);
  }
  Vec(const T* first, const T* last) {
    if (kChecked && last < first) count_out_of_range("Vec(first, last)", 0, 0);
    append(first, static_cast<size_t>(last - first));
  }
  Vec(const Vec& other) { append(other.p_, other.n_); }
  Vec(Vec&& other) noexcept : p_(other.p_), n_(other.n_), cap_(other.cap_) {
    other.p_ = nullptr;
    other.n_ = other.cap_ = 0;
  }
  Vec& operator=(const Vec& other) {
    if (this != &other) {
      n_ = 0;
      append(other.p_, other.n_);
    }
    return *this;
  }
  Vec& operator=(Vec&& other) noexcept {
    if (this != &other) {
      p_ = other.p_;
      n_ = other.n_;
      cap_ = other.cap_;
      other.p_ = nullptr;
      other.n_ = other.cap_ = 0;
    }
    return *this;
  }

  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  T* data() { return p_; }
  const T* data() const { return p_; }
  T* begin() { return p_; }
  T* end() { return p_ + n_; }
  const T* begin() const { return p_; }
  const T* end() const { return p_ + n_; }
  T& operator[](size_t i) {
    check_index(i);
    return p_[i];
  }
  const T& operator[](size_t i) const {
    check_index(i);
    return p_[i];
  }
  // Checked access: InternalError past the end.
  T& at(size_t i) {
    if (i >= n_) index_out_of_range(i, n_);
    return p_[i];
  }
  const T& at(size_t i) const {
    if (i >= n_) index_out_of_range(i, n_);
    return p_[i];
  }
  T& front() {
    check_nonempty("front");
    return p_[0];
  }
  const T& front() const {
    check_nonempty("front");
    return p_[0];
  }
  T& back() {
    check_nonempty("back");
    return p_[n_ - 1];
  }
  const T& back() const {
    check_nonempty("back");
    return p_[n_ - 1];
  }

  void reserve(size_t n) {
    if (n > cap_) grow_to(n);
  }
  // `value` may be an element of this Vec: it is copied before growing.
  void push_back(const T& value) {
    if (n_ == cap_) {
      T copy(value);
      grow();
      new (p_ + n_) T(move(copy));
    } else {
      new (p_ + n_) T(value);
    }
    ++n_;
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (n_ == cap_) {
      T made(static_cast<Args&&>(args)...);
      grow();
      T* slot = new (p_ + n_) T(move(made));
      ++n_;
      return *slot;
    }
    T* slot = new (p_ + n_) T(static_cast<Args&&>(args)...);
    ++n_;
    return *slot;
  }
  // Copies `n` elements to the end; they may be elements of this Vec.
  void append(const T* first, size_t n) {
    if (n == 0) return;
    if (n_ + n > cap_) {
      bool own = first >= p_ && first < p_ + n_;
      size_t offset = own ? static_cast<size_t>(first - p_) : 0;
      grow_to(n_ + n > 2 * static_cast<size_t>(cap_) ? n_ + n : 2 * static_cast<size_t>(cap_));
      if (own) first = p_ + offset;
    }
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memcpy(static_cast<void*>(p_ + n_), static_cast<const void*>(first), n * sizeof(T));
    } else {
      for (size_t i = 0; i < n; ++i) new (p_ + n_ + i) T(first[i]);
    }
    n_ += static_cast<uint32_t>(n);
  }
  // Adds `n` elements left for the caller to write and returns the first;
  // for plain values only.
  T* extend(size_t n) {
    static_assert(std::is_trivially_copyable_v<T>, "extend leaves elements unconstructed");
    if (n_ + n > cap_)
      grow_to(n_ + n > 2 * static_cast<size_t>(cap_) ? n_ + n : 2 * static_cast<size_t>(cap_));
    T* first = p_ + n_;
    n_ += static_cast<uint32_t>(n);
    return first;
  }
  void append(std::initializer_list<T> values) { append(values.begin(), values.size()); }
  // Inserts a copy of `value` before `pos`; returns the new element.
  T* insert(const T* pos, const T& value) {
    size_t at = static_cast<size_t>(pos - p_);
    if (kChecked && (pos < p_ || at > n_)) index_out_of_range(at, n_);
    T copy(value);
    if (n_ == cap_) grow();
    std::memmove(static_cast<void*>(p_ + at + 1), static_cast<const void*>(p_ + at), (n_ - at) * sizeof(T));
    new (p_ + at) T(move(copy));
    ++n_;
    return p_ + at;
  }
  void pop_back() {
    check_nonempty("pop_back");
    --n_;
  }
  void clear() { n_ = 0; }

 private:
  void check_index(size_t i) const {
    if (kChecked && i >= n_) index_out_of_range(i, n_);
  }
  void check_nonempty(const char* operation) const {
    if (kChecked && n_ == 0) empty_access(operation);
  }
  void grow() { grow_to(cap_ < 4 ? 4 : 2 * static_cast<size_t>(cap_)); }
  void grow_to(size_t n) {
    // Here rather than on the class, so that a Vec of an incomplete type
    // (a tree node holding its children) can be declared.
    static_assert(std::is_trivially_destructible_v<T>, "arena values have no destructor");
    // Sizes are 32-bit, which keeps a Vec at 16 bytes.
    if (n > 0xFFFFFFFFu) sequence_too_long();
    p_ = static_cast<T*>(arena_grow(p_, cap_ * sizeof(T), n * sizeof(T)));
    cap_ = static_cast<uint32_t>(n);
  }

  T* p_ = nullptr;
  uint32_t n_ = 0;
  uint32_t cap_ = 0;
};

}  // namespace fx
