// `Vec<T>`: the engine's growable array, kept in the per-call arena.
//
// It replaces std::vector, whose instances over the engine's element types
// were most of the engine's compile time. A Vec copies deeply and moves by
// stealing, like std::vector, but has no destructor: its memory belongs to
// the installed arena and is released with it (arena.h). So T must be
// trivially destructible, and growing relocates elements by copying their
// bytes (no element may point into itself). Growing needs an installed
// arena (a call's Context installs one); a Vec that never grows needs none.
//
// The work that does not depend on T (growing, copying plain bytes, making
// room for an insert) is done once, out of line, by VecCore with the
// element size as an argument; Vec<T> is a thin typed layer over it, so
// each element type adds little code to compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>

#include "base/arena.h"
#include "base/check.h"
#include "base/poison.h"

namespace fx {

// The most elements a Vec, or any table that keeps 32-bit sizes or ids,
// may hold.
inline constexpr size_t kMaxCount = 0xFFFFFFFFu;

// The one growth rule of the engine's tables: a full table of `capacity`
// that needs room for `needed` grows to twice its capacity (`minimum` at
// least), or to `needed` when that is more, and never past kMaxCount.
// Computed in 64 bits, so no size wraps; a `needed` past kMaxCount reports
// sequence_too_long.
size_t grown_capacity(size_t capacity, size_t needed, size_t minimum);

class VecCore {
 protected:
  VecCore() = default;
  VecCore(const VecCore&) = delete;
  VecCore& operator=(const VecCore&) = delete;

  // Adds `n` elements of `elem` bytes at the end, left for the caller to
  // construct, and returns the first. Grows the buffer when it is full: to
  // twice its capacity or to what is needed, whichever is more. When
  // `*alias` points into the buffer it is moved along with it, so callers
  // may copy from their own elements.
  void* extend_raw(size_t n, size_t elem, const void** alias);
  // Copies `n` plain elements of `elem` bytes to the end; they may be this
  // Vec's own.
  void append_raw(const void* first, size_t n, size_t elem);
  // Shifts the elements from `at` on one place up and returns the hole.
  void* open_raw(size_t at, size_t elem);
  // Room for at least `n` elements.
  void reserve_raw(size_t n, size_t elem);
  // Tells ASan the size changed from `old_n` to n_ (sanitizer builds only).
  void mark_raw(size_t old_n, size_t elem) const;
  void steal(VecCore& other) {
    p_ = other.p_;
    n_ = other.n_;
    cap_ = other.cap_;
    other.p_ = nullptr;
    other.n_ = other.cap_ = 0;
  }

  void* p_ = nullptr;
  // Sizes are 32-bit, which keeps a Vec at 16 bytes (at most kMaxCount).
  uint32_t n_ = 0;
  uint32_t cap_ = 0;
};

template <class T>
class Vec : private VecCore {
 public:
  Vec() = default;
  Vec(std::initializer_list<T> values) { append(values.begin(), values.size()); }
  Vec(size_t n, const T& value) {
    reserve(n);
    for (size_t i = 0; i < n; ++i) push_back(value);
  }
  Vec(const T* first, const T* last) {
    if constexpr (kChecked) {
      if (last < first) reversed_range();
    }
    append(first, static_cast<size_t>(last - first));
  }
  Vec(const Vec& other) { append(other.data(), other.n_); }
  Vec(Vec&& other) noexcept { steal(other); }
  Vec& operator=(const Vec& other) {
    if (this != &other) {
      clear();
      append(other.data(), other.n_);
    }
    return *this;
  }
  Vec& operator=(Vec&& other) noexcept {
    if (this != &other) steal(other);
    return *this;
  }

  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  T* data() { return static_cast<T*>(p_); }
  const T* data() const { return static_cast<const T*>(p_); }
  T* begin() { return data(); }
  T* end() { return data() + n_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + n_; }
  T& operator[](size_t i) {
    if constexpr (kChecked) check_index(i);
    return data()[i];
  }
  const T& operator[](size_t i) const {
    if constexpr (kChecked) check_index(i);
    return data()[i];
  }
  // Checked in every build: InternalError past the end.
  T& at(size_t i) {
    if (i >= n_) index_out_of_range(i, n_);
    return data()[i];
  }
  const T& at(size_t i) const {
    if (i >= n_) index_out_of_range(i, n_);
    return data()[i];
  }
  T& front() {
    if constexpr (kChecked) check_nonempty("front");
    return data()[0];
  }
  const T& front() const {
    if constexpr (kChecked) check_nonempty("front");
    return data()[0];
  }
  T& back() {
    if constexpr (kChecked) check_nonempty("back");
    return data()[n_ - 1];
  }
  const T& back() const {
    if constexpr (kChecked) check_nonempty("back");
    return data()[n_ - 1];
  }

  void reserve(size_t n) {
    if (n > cap_) reserve_raw(n, sizeof(T));
  }
  // `value` may be an element of this Vec: it is copied before growing
  // (plain values by the core, which follows it when the buffer moves).
  void push_back(const T& value) {
    if (n_ == cap_ || kPoison) {
      if constexpr (std::is_trivially_copyable_v<T>) {
        append_raw(&value, 1, sizeof(T));
      } else {
        T copy(value);
        new (extend_raw(1, sizeof(T), nullptr)) T(move(copy));
      }
    } else {
      new (data() + n_++) T(value);
    }
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (n_ == cap_ || kPoison) {
      T made(static_cast<Args&&>(args)...);
      return *new (extend_raw(1, sizeof(T), nullptr)) T(move(made));
    }
    return *new (data() + n_++) T(static_cast<Args&&>(args)...);
  }
  // Copies `n` elements to the end; they may be elements of this Vec.
  void append(const T* first, size_t n) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      // (Trivially copyable values are trivially destructible.)
      append_raw(first, n, sizeof(T));
    } else {
      const void* from = first;
      T* to = static_cast<T*>(extend_raw(n, sizeof(T), &from));
      for (size_t i = 0; i < n; ++i) new (to + i) T(static_cast<const T*>(from)[i]);
    }
  }
  void append(std::initializer_list<T> values) { append(values.begin(), values.size()); }
  // Adds `n` elements left for the caller to write and returns the first;
  // for plain values only.
  T* extend(size_t n) {
    static_assert(std::is_trivially_copyable_v<T>, "extend leaves elements unconstructed");
    return static_cast<T*>(extend_raw(n, sizeof(T), nullptr));
  }
  // Inserts a copy of `value` before `pos`; returns the new element.
  T* insert(const T* pos, const T& value) {
    size_t at = static_cast<size_t>(pos - data());
    if constexpr (kChecked) {
      if (pos < data() || at > n_) index_out_of_range(at, n_);
    }
    T copy(value);
    check_element();
    return new (open_raw(at, sizeof(T))) T(move(copy));
  }
  void pop_back() {
    if constexpr (kChecked) check_nonempty("pop_back");
    --n_;
    if constexpr (kPoison) mark_raw(n_ + 1, sizeof(T));
  }
  void clear() {
    size_t old = n_;
    n_ = 0;
    if constexpr (kPoison) mark_raw(old, sizeof(T));
  }

 private:
  // Here rather than on the class, so that a Vec of an incomplete type (a
  // tree node holding its children) can be declared.
  static constexpr void check_element() {
    static_assert(std::is_trivially_destructible_v<T>, "arena values have no destructor");
  }
  void check_index(size_t i) const {
    if (i >= n_) index_out_of_range(i, n_);
  }
  void check_nonempty(const char* operation) const {
    if (n_ == 0) empty_access(operation);
  }
  void* extend_raw(size_t n, size_t elem, const void** alias) {
    check_element();
    return VecCore::extend_raw(n, elem, alias);
  }
  void reserve_raw(size_t n, size_t elem) {
    check_element();
    VecCore::reserve_raw(n, elem);
  }
};

// Vecs sit inside syntax-tree nodes, model records and token streams; their
// 32-bit sizes keep each at 16 bytes.
static_assert(sizeof(Vec<char>) == 16, "Vec grew");

}  // namespace fx
