// `Pair<A, B>`: two values, the engine's replacement for std::pair (which is
// not trivially copyable and pulls in <utility>). Ordered member by
// member, first first, so that pairs can key a SortedSet.
#pragma once

namespace fx {

template <class A, class B>
struct Pair {
  A first{};
  B second{};

  Pair() = default;
  Pair(const A& a, const B& b) : first(a), second(b) {}

  friend bool operator<(const Pair& x, const Pair& y) {
    return x.first < y.first || (!(y.first < x.first) && x.second < y.second);
  }
};

}  // namespace fx
