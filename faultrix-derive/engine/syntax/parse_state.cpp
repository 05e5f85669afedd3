// The runner of the nested grammar's states, and the helpers their
// handlers share.
#include "syntax/parse_state.h"

#include "syntax/parse.h"

namespace fx::parse_internal {

Cursor* arena_cursor(const Cursor& c) { return make<Cursor>(c); }

// Calling `tree()` moves the cursor `f` shares with the returned frame, so `c` already stands
// after the group while `inner` walks its contents.
Frame inside_group(const Frame& f) {
  Frame g = f;
  g.inner = arena_cursor(Cursor::inside(f.c->tree()));
  return g;
}

// The slot is linked to its node before anything is parsed; the node is filled only when the
// pushed frame runs.
Status nested_type(Nest& n, Cursor* c, int depth, tree::Type*& slot, bool allow_plus) {
  slot = make<tree::Type>();
  return n.enter(kType, c, depth, *slot, allow_plus);
}

void (*observe_state)(const Frame& f) = nullptr;

// Only pushes a frame, with `begin` and `inner` null; no token is consumed until `run` pops it. A
// depth equal to kMaxDepth is still accepted.
Status Nest::start(State s, Cursor* c, int depth, Slot out, bool allow_plus, PathStyle style) {
  bool node = s == State::Type || s == State::Bound || s == State::GenericArgument;
  if (node && depth > kMaxDepth) return too_deep(*c);
  Frame f;
  f.allow_plus = allow_plus;
  f.style = style;
  f.depth = depth;
  f.c = c;
  push(f, s, out);
  return {};
}

void Nest::push(const Frame& f, State s, Slot out) {
  stack_.push_back(f);
  stack_.back().state = s;
  stack_.back().out = out;
}

#define FX_PARSE_STATE(Name, R, example) \
  template <>                            \
  Status step<State::Name>(Nest & n, const Frame& f);
#include "syntax/parse_state.def"

namespace parse_state_detail {

// The handlers, by state.
Status (*const kSteps[])(Nest&, const Frame&) = {
#define FX_PARSE_STATE(Name, R, example) &step<State::Name>,
#include "syntax/parse_state.def"
};

}  // namespace parse_state_detail

// Calls the handler at once, without the stack, so frames pushed earlier wait. For `[T]`, Type
// pushes TypeEnd and goes to SliceOrArray, which pushes SliceOrArrayEnd, then the element's Type;
// they pop in reverse.
Status Nest::go(State s, const Frame& f, Slot out) {
  Frame next = f;
  next.state = s;
  next.out = out;
  if (observe_state != nullptr) observe_state(next);
  return parse_state_detail::kSteps[static_cast<size_t>(s)](*this, next);
}

Status Nest::run() {
  while (!stack_.empty()) {
    // Copied out because the handler's pushes may reallocate the stack.
    Frame f = stack_.back();
    stack_.pop_back();
    if (observe_state != nullptr) observe_state(f);
    Status s = parse_state_detail::kSteps[static_cast<size_t>(f.state)](*this, f);
    if (!s.ok()) return s;
  }
  return {};
}

Status run_nested(State s, Cursor& c, int depth, Slot out, bool allow_plus, PathStyle style) {
  Nest n;
  FX_TRY(n.start(s, &c, depth, out, allow_plus, style));
  return n.run();
}

}  // namespace fx::parse_internal
