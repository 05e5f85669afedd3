// The parser's shared helpers: node ranges, the depth limit, the runner of
// the nested grammar's states, comma-separated lists, and the identifier
// and path-start tests every part of the grammar asks.

#include "syntax/parse_internal.h"

#include "syntax/parse.h"

namespace fx {

const char* const kTooDeepMessage =
    "nesting too deep for #[derive(Error)]: the limit is 4096 nested types or groups";
static_assert(kMaxDepth == 4096, "kTooDeepMessage names the limit");

bool is_too_deep(const Diagnostic& error) { return error.message() == Str(kTooDeepMessage); }

namespace parse_internal {

const Token* node_start(const Cursor& c) {
  const Token* t = c.peek_token();
  return t != nullptr ? t : c.pos();
}

TokenRange node_range(const Token* begin, const Cursor& c) { return whole_trees(begin, c.pos()); }

Diagnostic too_deep(const Cursor& c) { return Diagnostic::at(c.span(), kTooDeepMessage); }

Cursor* arena_cursor(const Cursor& c) { return make<Cursor>(c); }

Frame inside_group(const Frame& f) {
  Frame g = f;
  g.inner = arena_cursor(Cursor::inside(f.c->tree()));
  return g;
}

Status nested_type(Nest& n, Cursor* c, int depth, tree::Type*& slot, bool allow_plus) {
  slot = make<tree::Type>();
  return n.enter(kType, c, depth, *slot, allow_plus);
}

void (*observe_state)(const Frame& f) = nullptr;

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

namespace parse_internal_detail {

// The handlers, by state.
Status (*const kSteps[])(Nest&, const Frame&) = {
#define FX_PARSE_STATE(Name, R, example) &step<State::Name>,
#include "syntax/parse_state.def"
};

}  // namespace parse_internal_detail

Status Nest::go(State s, const Frame& f, Slot out) {
  Frame next = f;
  next.state = s;
  next.out = out;
  if (observe_state != nullptr) observe_state(next);
  return parse_internal_detail::kSteps[static_cast<size_t>(s)](*this, next);
}

Status Nest::run() {
  while (!stack_.empty()) {
    Frame f = stack_.back();
    stack_.pop_back();
    if (observe_state != nullptr) observe_state(f);
    Status s = parse_internal_detail::kSteps[static_cast<size_t>(f.state)](*this, f);
    if (!s.ok()) return s;
  }
  return {};
}

Status run_nested(State s, Cursor& c, int depth, Slot out, bool allow_plus, PathStyle style) {
  Nest n;
  FX_TRY(n.start(s, &c, depth, out, allow_plus, style));
  return n.run();
}

bool is_segment_ident(const Token* t) {
  if (t == nullptr || !t->is_ident()) return false;
  return t->is_raw_ident() || !is_reserved_word(t->text);
}

bool peek_turbofish(const Cursor& c) {
  if (!c.peek_puncts("::")) return false;
  const Token* t = c.peek_token(2);
  return t != nullptr && t->is_punct('<');
}

bool peek_path_start(const Cursor& c) { return c.peek_puncts("::") || is_segment_ident(c.peek_token()); }

Result<const Token*> lifetime(Cursor& c) {
  if (!c.peek_lifetime()) return expected_error(c, "lifetime");
  c.next_token();
  return c.next_token();
}

bool list_ends(const Cursor& c, ListEnd end) { return end == ListEnd::Group ? c.eof() : c.peek_punct('>'); }

Status list_separator(Cursor& c, ListEnd end) {
  if (list_ends(c, end)) return {};
  if (!c.peek_punct(',')) return expected_error(c, end == ListEnd::Group ? "`,`" : "`,` or `>`");
  c.next_token();
  return {};
}

}  // namespace parse_internal

}  // namespace fx
