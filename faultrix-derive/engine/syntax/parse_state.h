// The state machine that parses the nested grammar (types, paths, generic
// arguments and bounds) on an explicit stack: the states of
// parse_state.def, the frames on the stack, and the runner. Only the
// grammar's own files (parse_type.cpp, parse_path.cpp) use it; everything
// else calls the entry points of parse_internal.h.
#pragma once

#include "base/vec.h"
#include "syntax/cursor.h"
#include "syntax/diagnostic.h"
#include "syntax/parse_internal.h"
#include "syntax/tree.h"

namespace fx::parse_internal {

// The nested grammar as a state machine. Its states are listed, with an
// example of the text each parses, in parse_state.def; `step<S>` is state
// S's handler (parse_type.cpp, parse_path.cpp). A handler reads tokens and
// then either is done, or pushes the state that continues its production
// (`Nest::then`) before the production it nests (`Nest::enter`): the stack
// runs the nested one first. A handler may also go straight on to another
// state of its production (`Nest::go`).

// The result of a state that only checks its tokens.
struct Nothing {};
inline Nothing& nothing() {
  static Nothing none;
  return none;
}

enum class State : uint8_t {
#define FX_PARSE_STATE(Name, Result, example) Name,
#include "syntax/parse_state.def"
};

// A state, as a value that carries the type of the tree node it fills (its
// Result in parse_state.def): `kName` for each state. Nest's members take
// the node with the state, so a state can only be given a node of its type.
template <class R>
struct StateOf {
  State state;
};
#define FX_PARSE_STATE(Name, R, example) constexpr StateOf<R> k##Name{State::Name};
#include "syntax/parse_state.def"

// A frame's result: a pointer to the node its state fills, stored and read
// with that state, as the type the state list gives it.
class Slot {
 public:
  Slot() : type_(nullptr) {}
  explicit Slot(Nothing*) : type_(nullptr) {}
  explicit Slot(tree::Type* p) : type_(p) {}
  explicit Slot(tree::Path* p) : path_(p) {}
  explicit Slot(tree::PathSegment* p) : segment_(p) {}
  explicit Slot(Vec<tree::GenericArgument>* p) : args_(p) {}
  explicit Slot(tree::GenericArgument* p) : arg_(p) {}
  // The node of state `s`: `f.out.get(kReference)` in Reference's handler.
  template <class R>
  R& get(StateOf<R>) const {
    R* p;
    read(p);
    return *p;
  }

 private:
  void read(tree::Type*& p) const { p = type_; }
  void read(tree::Path*& p) const { p = path_; }
  void read(tree::PathSegment*& p) const { p = segment_; }
  void read(Vec<tree::GenericArgument>*& p) const { p = args_; }
  void read(tree::GenericArgument*& p) const { p = arg_; }

  union {
    tree::Type* type_;
    tree::Path* path_;
    tree::PathSegment* segment_;
    Vec<tree::GenericArgument>* args_;
    tree::GenericArgument* arg_;
  };
};

// One state of a production in progress: what the state needs to go on.
// Everything it points to lives in the arena, so the pointers stay valid
// while the stack grows. A node inside a Vec (a path's segment, a generic
// argument) is filled before its Vec grows again: a list adds its next item
// only once the one before is done.
struct Frame {
  State state = State::Type;
  // Type: whether `+` bounds may follow (false where `+` would be
  // ambiguous, as after `&`). Bounds: whether more than one bound may.
  bool allow_plus = true;
  PathStyle style = PathStyle::Type;
  // The nesting level of the production.
  int depth = 0;
  // The tokens it reads, and the contents of the group it reads inside.
  Cursor* c = nullptr;
  Cursor* inner = nullptr;
  // Where its node began, for the tokens the node covers.
  const Token* begin = nullptr;
  Slot out;
};

class Nest;

// State S's handler: it reads its tokens through `f`'s cursors and fills
// the node `f.out` points to.
template <State S>
Status step(Nest& n, const Frame& f);

// Where a test may watch the states run: called with each state's frame
// before its handler. Null (and not called) unless a test sets it.
extern void (*observe_state)(const Frame& f);

// The explicit stack. Runs a production and everything it nests without
// recursion, so that nesting costs arena memory, not stack.
class Nest {
 public:
  // Starts state `s` at `c` at level `depth`, filling `out`; refuses a type,
  // bound or generic argument deeper than kMaxDepth at its first token.
  // Types, bounds and generic arguments are the nodes a level holds; every
  // cycle of the grammar passes through one of them. The lists around them
  // (`<...>`, `(...)`) carry the level of their contents without being
  // refused themselves, so the error is at the first token too deep.
  template <class R>
  Status enter(StateOf<R> s, Cursor* c, int depth, R& out, bool allow_plus = true,
               PathStyle style = PathStyle::Type) {
    return start(s.state, c, depth, Slot(&out), allow_plus, style);
  }
  // Continues `f`'s production in state `s`, filling `out`, once what is
  // pushed after this is done.
  template <class R>
  void then(StateOf<R> s, const Frame& f, R& out) {
    push(f, s.state, Slot(&out));
  }
  // Continues `f`'s production in state `s` now.
  template <class R>
  Status go(StateOf<R> s, const Frame& f, R& out) {
    return go(s.state, f, Slot(&out));
  }
  // Runs until the stack is empty or a state fails.
  Status run();

 private:
  friend Status run_nested(State s, Cursor& c, int depth, Slot out, bool allow_plus, PathStyle style);

  // The typed members above check that a state gets the node it fills;
  // these do the work, once for all states.
  Status start(State s, Cursor* c, int depth, Slot out, bool allow_plus, PathStyle style);
  void push(const Frame& f, State s, Slot out);
  Status go(State s, const Frame& f, Slot out);

  Vec<Frame> stack_;
};

// Runs state `s` at `c`, and all it nests, on a Nest of its own.
Status run_nested(State s, Cursor& c, int depth, Slot out, bool allow_plus, PathStyle style);
template <class R>
Status run_nested(StateOf<R> s, Cursor& c, int depth, R& out, bool allow_plus = true,
                  PathStyle style = PathStyle::Type) {
  return run_nested(s.state, c, depth, Slot(&out), allow_plus, style);
}

// A cursor that outlives the handler asking for it.
Cursor* arena_cursor(const Cursor& c);
// `f`, reading inside the group at its cursor, which it consumes.
Frame inside_group(const Frame& f);
// Enters a nested type at `c`, filling a fresh node that `slot` is set to.
Status nested_type(Nest& n, Cursor* c, int depth, tree::Type*& slot, bool allow_plus = true);

}  // namespace fx::parse_internal
