// Templates: lexed once, expanded by copying their tokens and splicing the
// bound streams in at the placeholders.
#include "tokens/quote.h"

#include "base/fail.h"
#include "base/str.h"
#include "base/vec.h"
#include "tokens/context.h"
#include "tokens/lexer.h"

#if defined(_MSC_VER) && !defined(__clang__)
#include <atomic>
#endif

namespace fx {

Template::Template(Str source) : store_(new Context()) {
  try {
    build(source);
  } catch (...) {
    delete store_;
    store_ = nullptr;
    throw;
  }
}

void Template::build(Str source) {
  // Lexing goes through a private context so that templates can be built
  // at any time (function-local statics run during some call, or before
  // any): the tokens and their text live in `store_`, not in a per-call
  // arena that is dropped when the call returns.
  ContextScope scope(*store_);
  Str text = store_->intern(source);
  LexError error;
  if (!lex(text, tokens_, error, /*record_spans=*/false)) {
    internal_error("template does not lex (" + error.message + " at byte " + to_string(error.offset) +
                   "): " + String(source));
  }
  Vec<Token>& toks = tokens_.mutable_entries();
  // A placeholder is `#` followed by an identifier in the same group.
  Vec<const Token*> ends{tokens_.end()};
  for (size_t i = 0; i < toks.size(); ++i) {
    const Token* p = &toks[i];
    while (p >= ends.back() && ends.size() > 1) ends.pop_back();
    if (p->is_group()) {
      ends.push_back(p->inner_end());
      continue;
    }
    if (p->is_punct('#') && p + 1 < ends.back() && p[1].is_ident()) {
      holes_.emplace_back(static_cast<uint32_t>(i), p[1].text);
      // The lexer made a punct written right before the placeholder joint
      // to the `#`; the `#` is not output, so the punct must not glue to
      // whatever the value starts with (`=#v` with v = `= x` is no `==`).
      if (i > 0 && toks[i - 1].joint()) toks[i - 1].flag = static_cast<uint8_t>(Spacing::Alone);
      ++i;
    }
  }
}

Template::~Template() { delete store_; }

Template::Template(Template&& other) noexcept
    : tokens_(move(other.tokens_)), holes_(move(other.holes_)), store_(other.store_) {
  other.store_ = nullptr;
}

Template& Template::operator=(Template&& other) noexcept {
  if (this != &other) {
    delete store_;
    tokens_ = move(other.tokens_);
    holes_ = move(other.holes_);
    store_ = other.store_;
    other.store_ = nullptr;
  }
  return *this;
}

TokenStream Template::expand(std::initializer_list<Binding> bindings, Span span) const {
  TokenStream out;
  expand_into(out, bindings, span);
  return out;
}

void Template::expand_into(TokenStream& out, std::initializer_list<Binding> bindings, Span span) const {
  // Binding lists are short (a handful of names), so linear lookups beat
  // building a map.
  Vec<bool> used(bindings.size(), false);
  for (auto a = bindings.begin(); a != bindings.end(); ++a) {
    for (auto b = a + 1; b != bindings.end(); ++b) {
      if (a->name == b->name) internal_error("template binding #" + String(a->name) + " given twice");
    }
  }
  Vec<const TokenStream*> values;
  values.reserve(holes_.size());
  for (const auto& hole : holes_) {
    const TokenStream* value = nullptr;
    size_t k = 0;
    for (const Binding& b : bindings) {
      if (b.name == hole.second) {
        value = b.value;
        used[k] = true;
        break;
      }
      ++k;
    }
    if (!value) internal_error("template placeholder #" + String(hole.second) + " has no binding");
    values.push_back(value);
  }
  size_t k = 0;
  for (const Binding& b : bindings) {
    if (!used[k++]) internal_error("template binding #" + String(b.name) + " is not used");
  }

  // Copy the template, re-spanning its own tokens and re-opening its groups
  // in `out` so that their lengths account for the spliced streams.
  const Vec<Token>& toks = tokens_.entries();
  struct Frame {
    size_t end;
    size_t handle;
  };
  Vec<Frame> open;
  size_t next_hole = 0;
  for (size_t i = 0; i <= toks.size(); ++i) {
    while (!open.empty() && open.back().end == i) {
      out.close_group(open.back().handle);
      open.pop_back();
    }
    if (i == toks.size()) break;
    if (next_hole < holes_.size() && holes_[next_hole].first == i) {
      out.append(*values[next_hole]);
      ++next_hole;
      // Skip the identifier too; a group that ends right after it is
      // closed at the top of the next round.
      ++i;
      continue;
    }
    const Token& t = toks[i];
    if (t.is_group()) {
      size_t handle = out.open_group(t.delimiter(), span);
      open.push_back(Frame{i + 1 + t.len, handle});
      continue;
    }
    Token copy = t;
    copy.span = span;
    out.push_entry(copy);
  }
}

namespace quote_detail {

// The pointer a LazyTemplate publishes, read and set atomically. g++ and
// clang have the builtins; <atomic> would cost g++ more in the unit that
// includes it than an eighth of the engine's whole compile.
const Template* load_lexed(const Template* const& slot) {
#if defined(_MSC_VER) && !defined(__clang__)
  return std::atomic_ref<const Template* const>(slot).load(std::memory_order_acquire);
#else
  return __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
#endif
}

// Sets `slot` to `made` unless another thread set it first; returns what
// it holds then.
const Template* publish_lexed(const Template*& slot, const Template* made) {
  const Template* expected = nullptr;
#if defined(_MSC_VER) && !defined(__clang__)
  std::atomic_ref<const Template*>(slot).compare_exchange_strong(expected, made, std::memory_order_acq_rel,
                                                                 std::memory_order_acquire);
#else
  __atomic_compare_exchange_n(&slot, &expected, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
#endif
  return expected == nullptr ? made : expected;
}

}  // namespace quote_detail

const Template& LazyTemplate::lexed() const {
  using namespace quote_detail;
  if (const Template* done = load_lexed(lexed_)) return *done;
  const Template* made = new Template(source_);
  const Template* kept = publish_lexed(lexed_, made);
  // Two threads lexed it at once: the one published first is kept.
  if (kept != made) delete made;
  return *kept;
}

TokenStream LazyTemplate::expand(std::initializer_list<Binding> bindings, Span span) const {
  return lexed().expand(bindings, span);
}

void LazyTemplate::expand_into(TokenStream& out, std::initializer_list<Binding> bindings, Span span) const {
  lexed().expand_into(out, bindings, span);
}

}  // namespace fx
