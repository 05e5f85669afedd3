// `Opt<T>`: an optional value, the engine's replacement for std::optional.
//
// A value and a flag, nothing more: T must be default-constructible (the
// empty state holds a default T) and, like every arena value, trivially
// destructible. Empty is `Opt<T>()` or `none`.
#pragma once

#include "base/arena.h"
#include "base/check.h"

namespace fx {

struct None {};
inline constexpr None none{};

template <class T>
class Opt {
 public:
  Opt() = default;
  Opt(None) {}
  Opt(const T& value) : value_(value), has_(true) {}
  Opt(T&& value) : value_(move(value)), has_(true) {}

  bool has_value() const { return has_; }
  explicit operator bool() const { return has_; }
  T& operator*() {
    if constexpr (kChecked) check();
    return value_;
  }
  const T& operator*() const {
    if constexpr (kChecked) check();
    return value_;
  }
  T* operator->() {
    if constexpr (kChecked) check();
    return &value_;
  }
  const T* operator->() const {
    if constexpr (kChecked) check();
    return &value_;
  }
  T value_or(const T& fallback) const { return has_ ? value_ : fallback; }

 private:
  void check() const {
    if (!has_) empty_opt_access();
  }

  T value_{};
  bool has_ = false;
};

}  // namespace fx
