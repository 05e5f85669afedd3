// An owning pointer to one heap object, for recursive syntax-tree nodes and
// other single-owner members.
//
// std::unique_ptr would do, but <memory> drags a large part of the standard
// library (streams included) into every unit that sees a syntax-tree node,
// and the engine is compiled in every user's cold build. The engine only
// needs ownership, moves and access.
#pragma once

#include <cstddef>

namespace fx {

template <class T>
class Box {
 public:
  Box() = default;
  Box(std::nullptr_t) {}
  explicit Box(T* owned) : p_(owned) {}
  Box(Box&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  Box& operator=(Box&& other) noexcept {
    if (this != &other) {
      delete p_;
      p_ = other.p_;
      other.p_ = nullptr;
    }
    return *this;
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  ~Box() { delete p_; }

  T* get() const { return p_; }
  T& operator*() const { return *p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const Box& box, std::nullptr_t) { return box.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// A Box owning a new T built from `args`.
template <class T, class... Args>
Box<T> make_box(Args&&... args) {
  return Box<T>(new T(static_cast<Args&&>(args)...));
}

}  // namespace fx
