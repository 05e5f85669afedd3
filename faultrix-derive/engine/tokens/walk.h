// Walking token trees the way a reader of delimited text meets them. The
// host side of the wire format and the tests write streams out this way.
// The derive's own walks keep their loops in place: an instance of this
// template there measurably adds to the compile every user pays.
#pragma once

#include "base/vec.h"
#include "tokens/token.h"

namespace fx {

// Visits the entries of [begin, end), whole trees, in order, the way a
// reader of delimited text meets them: `visit(token)` for every entry, a
// group's included, then `close(group)` once the group's contents are done
// (right after the group when it is empty). Keeps its own stack, so any
// nesting depth is walked without recursion.
template <class Visit, class Close>
void walk_entries(const Token* begin, const Token* end, Visit&& visit, Close&& close) {
  Vec<const Token*> open;
  for (const Token* p = begin;; ++p) {
    while (!open.empty() && p == open.back()->inner_end()) {
      close(*open.back());
      open.pop_back();
    }
    if (p == end) break;
    visit(*p);
    if (p->is_group()) open.push_back(p);
  }
}

}  // namespace fx
