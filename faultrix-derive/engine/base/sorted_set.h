// A small ordered set kept as a sorted vector.
//
// The derive's sets hold a handful of entries per item (argument names,
// formatted fields, parameter names); a sorted vector iterates in the same
// order as a tree set and keeps <set> and its node code out of the units
// that include the model.
#pragma once

#include <cstddef>

#include "base/vec.h"

namespace fx {

template <class T>
class SortedSet {
 public:
  // Adds `value` unless an equivalent one is present; true when added.
  bool insert(const T& value) {
    size_t at = lower_bound(value);
    if (at < items_.size() && !(value < items_[at])) return false;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), value);
    return true;
  }
  bool contains(const T& value) const {
    size_t at = lower_bound(value);
    return at < items_.size() && !(value < items_[at]);
  }
  size_t count(const T& value) const { return contains(value) ? 1 : 0; }

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + items_.size(); }

 private:
  // Index of the first entry not less than `value`.
  size_t lower_bound(const T& value) const {
    size_t lo = 0;
    size_t hi = items_.size();
    while (lo < hi) {
      size_t mid = lo + (hi - lo) / 2;
      if (items_[mid] < value) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  }

  Vec<T> items_;
};

}  // namespace fx
