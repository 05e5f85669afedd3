// Templates: read once, expanded by copying their tokens and splicing the
// bound streams in at the placeholders.
#include "tokens/quote.h"

#include "base/fail.h"
#include "base/str.h"
#include "base/vec.h"
#include "tokens/chars.h"
#include "tokens/context.h"

#if defined(_MSC_VER) && !defined(__clang__)
#include <atomic>
#endif

namespace fx::quote_detail {

bool is_word_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_word_char(char c) { return is_word_start(c) || is_ascii_digit(static_cast<unsigned char>(c)); }

// Reads a template's text into tokens of the shapes rustc hands a macro,
// for the forms templates are written in: ASCII identifiers (raw ones
// too), punctuation (joint when another punct follows at once, a `'`
// aside), lifetimes (`'` joint, then the identifier), integers and plain
// string literals (suffixes kept in their text), and the three delimited
// groups. Every token carries the call-site span and views `text`. A
// template is the engine's own text, so anything else in it (a comment, a
// character or float literal, other characters) is a programming error:
// InternalError, as an unbalanced delimiter is.
class Reader {
 public:
  explicit Reader(Str text) : text_(text) {}

  void run(Vec<Token>& toks) {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      size_t begin = pos_;
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (open_delimiter(c, toks) || close_delimiter(c, toks)) {
        ++pos_;
      } else if (is_word_start(c)) {
        word();
        // Since the 2021 edition a word directly followed by a quote or
        // `#` is a reserved prefix.
        char after = at(pos_);
        if (after == '"' || after == '\'' || after == '#') fail("a reserved prefix");
        push(toks, TokenKind::Ident, begin);
      } else if (is_ascii_digit(static_cast<unsigned char>(c))) {
        while (is_ascii_digit(static_cast<unsigned char>(at(pos_))) || at(pos_) == '_') ++pos_;
        if (at(pos_) == '.' && at(pos_ + 1) != '.' && !is_word_start(at(pos_ + 1))) fail("a float literal");
        // An exponent makes a float too; read as a suffix, `1e-5` would
        // split where rustc keeps one literal.
        char exp = at(pos_ + 1);
        if ((at(pos_) == 'e' || at(pos_) == 'E') &&
            (exp == '+' || exp == '-' || is_ascii_digit(static_cast<unsigned char>(exp))))
          fail("a float literal");
        suffix();
        push(toks, TokenKind::Literal, begin);
      } else if (c == '"') {
        for (++pos_; at(pos_) != '"'; ++pos_) {
          if (pos_ >= text_.size()) fail("an unterminated string");
          if (text_[pos_] == '\\') ++pos_;
        }
        ++pos_;
        suffix();
        push(toks, TokenKind::Literal, begin);
      } else if (c == '\'' && is_word_start(at(pos_ + 1))) {
        ++pos_;
        push(toks, TokenKind::Punct, begin, static_cast<uint8_t>(Spacing::Joint));
        word();
        if (at(pos_) == '\'') fail("a character literal");
        push(toks, TokenKind::Ident, begin + 1);
      } else if (is_punct_char(static_cast<unsigned char>(c)) && c != '\'' &&
                 !(c == '/' && (at(pos_ + 1) == '/' || at(pos_ + 1) == '*'))) {
        ++pos_;
        char next = at(pos_);
        bool joint = is_punct_char(static_cast<unsigned char>(next)) && next != '\'';
        push(toks, TokenKind::Punct, begin, static_cast<uint8_t>(joint ? Spacing::Joint : Spacing::Alone));
      } else {
        fail("a character templates do not use");
      }
    }
    if (!open_.empty()) fail("an unclosed delimiter");
  }

 private:
  char at(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  [[noreturn]] void fail(Str what) const {
    internal_error("template does not read (" + String(what) + " at byte " + to_string(pos_) +
                   "): " + String(text_));
  }

  void push(Vec<Token>& toks, TokenKind kind, size_t begin, uint8_t flag = 0) {
    Token t;
    t.text = text_.substr(begin, pos_ - begin);
    t.kind = kind;
    t.flag = flag;
    toks.push_back(t);
  }

  // An identifier from the cursor on, with its `r#` when raw.
  void word() {
    if (at(pos_) == 'r' && at(pos_ + 1) == '#' && is_word_start(at(pos_ + 2))) pos_ += 2;
    while (is_word_char(at(pos_))) ++pos_;
  }

  // A literal's suffix: an identifier straight after it (never a raw one:
  // `2r#p` is the literal `2r`, then `#`).
  void suffix() {
    if (!is_word_start(at(pos_))) return;
    while (is_word_char(at(pos_))) ++pos_;
  }

  static int delimiter_of(char c, const char* delimiters) {
    for (int d = 0; d < 3; ++d) {
      if (delimiters[d] == c) return d;
    }
    return -1;
  }

  // The delimiters in the order of Delimiter's values.
  bool open_delimiter(char c, Vec<Token>& toks) {
    int d = delimiter_of(c, "({[");
    if (d < 0) return false;
    open_.push_back(static_cast<uint32_t>(toks.size()));
    Token t;
    t.kind = TokenKind::Group;
    t.flag = static_cast<uint8_t>(d);
    toks.push_back(t);
    return true;
  }

  bool close_delimiter(char c, Vec<Token>& toks) {
    int d = delimiter_of(c, ")}]");
    if (d < 0) return false;
    if (open_.empty() || toks[open_.back()].flag != d) fail("an unmatched closing delimiter");
    Token& group = toks[open_.back()];
    group.len = static_cast<uint32_t>(toks.size() - open_.back() - 1);
    open_.pop_back();
    return true;
  }

  Str text_;
  size_t pos_ = 0;
  // The entries of the groups still open.
  Vec<uint32_t> open_;
};

}  // namespace fx::quote_detail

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
  // Reading goes through a private context so that templates can be built
  // at any time (a lazy template is read during some call, or before
  // any): the tokens and their text live in `store_`, not in a per-call
  // arena that is dropped when the call returns.
  ContextScope scope(*store_);
  Vec<Token>& toks = tokens_.mutable_entries();
  quote_detail::Reader(store_->intern(source)).run(toks);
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
      // The reader made a punct written right before the placeholder joint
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
const Template* published(const Template*& slot) {
#if defined(_MSC_VER) && !defined(__clang__)
  return std::atomic_ref<const Template*>(slot).load(std::memory_order_acquire);
#else
  return __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
#endif
}

// Sets `slot` to `made` unless another thread set it first; returns what
// it holds then.
const Template* publish(const Template*& slot, const Template* made) {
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

const Template& LazyTemplate::read() const {
  using namespace quote_detail;
  if (const Template* done = published(read_)) return *done;
  const Template* made = new Template(source_);
  const Template* kept = publish(read_, made);
  // Two threads read it at once: the one published first is kept.
  if (kept != made) delete made;
  return *kept;
}

TokenStream LazyTemplate::expand(std::initializer_list<Binding> bindings, Span span) const {
  return read().expand(bindings, span);
}

void LazyTemplate::expand_into(TokenStream& out, std::initializer_list<Binding> bindings, Span span) const {
  read().expand_into(out, bindings, span);
}

}  // namespace fx
