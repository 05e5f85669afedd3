// Binary search, written once for the engine's sorted tables.
#pragma once

#include <cstddef>

namespace fx {

// The first index of [0, n) where `below(i)` is false, or n. `below` must
// hold on a prefix of the indices and nowhere after it: over entries in
// ascending order, "entry i is less than the key" finds where the key is or
// would be inserted.
template <class Below>
size_t partition_point(size_t n, Below below) {
  size_t lo = 0;
  size_t hi = n;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (below(mid)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace fx
