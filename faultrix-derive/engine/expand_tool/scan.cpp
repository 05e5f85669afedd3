// The item scanner of the expansion tool (scan.h).
#include "expand_tool/scan.h"

#include <algorithm>

namespace fx::expand_tool {

namespace scan_detail {

// Words after which `!` is an operator, not a macro invocation
// (`if !done { ... }`, `return !x`): the group that follows is code to scan.
constexpr Str kOperatorWords[] = {"if",   "while", "match", "return", "in",
                                  "else", "let",   "break", "yield",  "move"};

// cfg_attr inside cfg_attr nests no deeper than this in real code; the cap
// bounds the recursion over hostile input.
constexpr int kMaxCfgAttrDepth = 32;

// Attributes of a derive input sit at most three groups deep: the item's
// body, a variant, the variant's fields.
constexpr int kMaxAttrGroupDepth = 3;

bool is_operator_word(const Token* t) {
  for (Str w : kOperatorWords) {
    if (t->is_ident(w)) return true;
  }
  return false;
}

// An outer attribute `#[...]` starts at `t`; returns its bracket group.
const Token* outer_attribute(const Token* t, const Token* end) {
  if (!t->is_punct('#') || t->next() == end) return nullptr;
  const Token* g = t->next();
  return g->is_group(Delimiter::Bracket) ? g : nullptr;
}

// Calls `f(begin, end)` for every comma-separated part of [begin, end)
// that is not empty.
template <class F>
void for_each_part(const Token* begin, const Token* end, F f) {
  const Token* start = begin;
  for (const Token* t = begin; t != end; t = t->next()) {
    if (t->is_punct(',')) {
      if (start != t) f(start, t);
      start = t->next();
    }
  }
  if (start != end) f(start, end);
}

// `name(...)` at the start of an attribute's contents: the group.
const Token* call_group(const Token* begin, const Token* end, Str name) {
  if (begin == end || !begin->is_ident(name) || begin->next() == end) return nullptr;
  const Token* g = begin->next();
  return g->is_group(Delimiter::Parenthesis) && g->next() == end ? g : nullptr;
}

// Whether an attribute's contents derive `Error`; sets `name` to the last
// segment of that derive path.
bool derives_error(const Token* begin, const Token* end, const Token*& name, int depth) {
  if (depth > kMaxCfgAttrDepth) return false;
  if (const Token* g = call_group(begin, end, "derive")) {
    bool found = false;
    for_each_part(g->inner_begin(), g->inner_end(), [&](const Token* b, const Token* e) {
      const Token* last = nullptr;
      for (const Token* t = b; t != e; t = t->next()) last = t;
      if (!found && last != nullptr && last->is_ident("Error")) {
        found = true;
        name = last;
      }
    });
    return found;
  }
  if (const Token* g = call_group(begin, end, "cfg_attr")) {
    bool found = false;
    bool predicate = true;
    for_each_part(g->inner_begin(), g->inner_end(), [&](const Token* b, const Token* e) {
      if (predicate) {
        predicate = false;
      } else if (!found) {
        found = derives_error(b, e, name, depth + 1);
      }
    });
    return found;
  }
  return false;
}

// Where a struct, enum or union item whose header continues at `t` ends:
// after its brace group, or after the `;` of a tuple or unit struct, at
// angle-bracket depth 0 (a const generic's default can be a block).
const Token* item_end(const Token* t, const Token* end) {
  int angle = 0;
  const Token* prev = nullptr;
  for (; t != end; prev = t, t = t->next()) {
    if (t->is_punct('<')) {
      ++angle;
    } else if (t->is_punct('>') && !(prev != nullptr && prev->is_punct('-') && prev->joint())) {
      if (angle > 0) --angle;
    } else if (angle == 0 && (t->is_group(Delimiter::Brace) || t->is_punct(';'))) {
      return t->next();
    }
  }
  return end;
}

// Scans one run of trees; groups to scan later go onto `pending`.
void scan_run(const Token* begin, const Token* end, std::vector<FoundItem>& out,
              std::vector<TokenRange>& pending) {
  // Where the item being assembled starts: its first outer attribute or
  // its visibility; null when no item can be under way.
  const Token* start = nullptr;
  for (const Token* t = begin; t != end;) {
    if (const Token* g = outer_attribute(t, end)) {
      if (start == nullptr) start = t;
      t = g->next();
      continue;
    }
    const Token* next = t->next();
    if (t->is_ident("pub")) {
      if (start == nullptr) start = t;
      t = next != end && next->is_group(Delimiter::Parenthesis) ? next->next() : next;
      continue;
    }
    bool keyword = t->is_ident("struct") || t->is_ident("enum") ||
                   (t->is_ident("union") && next != end && next->is_ident());
    if (keyword && next != end && next->is_ident()) {
      FoundItem item;
      item.keyword = t;
      item.name = next;
      const Token* first = start != nullptr ? start : t;
      const Token* stop = item_end(next->next(), end);
      bool found = false;
      for (const Token* a = first; a != t && !found;) {
        const Token* g = outer_attribute(a, t);
        if (g == nullptr) {
          a = a->next();
          continue;
        }
        found = derives_error(g->inner_begin(), g->inner_end(), item.derive_name, 0);
        a = g->next();
      }
      if (found) {
        item.item = TokenRange{first, stop};
        out.push_back(item);
      }
      start = nullptr;
      t = stop;
      continue;
    }
    start = nullptr;
    // `path! (...)`, `path! [...]`, `path! { ... }` and `macro_rules! name
    // { ... }`: macro input, not items.
    if (t->is_ident() && !is_operator_word(t) && next != end && next->is_punct('!')) {
      const Token* g = next->next();
      if (g != end && t->is_ident("macro_rules") && g->is_ident()) g = g->next();
      if (g != end && g->is_group()) {
        t = g->next();
        continue;
      }
    }
    if (t->is_group()) pending.push_back(TokenRange{t->inner_begin(), t->inner_end()});
    t = next;
  }
}

// Appends `#[contents]`, with the bracket group of `original`'s spans.
void append_attribute(TokenStream& out, const Token* hash, const Token* original, const Token* begin,
                      const Token* end) {
  out.punct('#', Spacing::Alone, hash->span);
  size_t handle = out.open_group(Delimiter::Bracket, original->span);
  out.append(TokenRange{begin, end});
  out.close_group(handle);
  Token& group = out.mutable_entries()[handle];
  group.span_open = original->span_open;
  group.span_close = original->span_close;
}

// Appends the attributes an attribute's contents stand for: itself, or
// what its `cfg_attr` applies (recursively); derive attributes are left out
// when `drop_derive`.
void append_expanded(TokenStream& out, const Token* hash, const Token* original, const Token* begin,
                     const Token* end, bool drop_derive, int depth) {
  const Token* g = depth < kMaxCfgAttrDepth ? call_group(begin, end, "cfg_attr") : nullptr;
  if (g == nullptr) {
    if (!(drop_derive && call_group(begin, end, "derive") != nullptr)) {
      append_attribute(out, hash, original, begin, end);
    }
    return;
  }
  bool predicate = true;
  for_each_part(g->inner_begin(), g->inner_end(), [&](const Token* b, const Token* e) {
    if (predicate) {
      predicate = false;
    } else {
      append_expanded(out, hash, original, b, e, drop_derive, depth + 1);
    }
  });
}

// Copies [begin, end) with every attribute's cfg_attr applied; `depth`
// counts the groups entered (0: the item itself, whose derive attributes
// go).
void append_rewritten(TokenStream& out, const Token* begin, const Token* end, int depth) {
  for (const Token* t = begin; t != end;) {
    if (const Token* g = outer_attribute(t, end)) {
      append_expanded(out, t, g, g->inner_begin(), g->inner_end(), depth == 0, 0);
      t = g->next();
      continue;
    }
    if (t->is_group() && depth < kMaxAttrGroupDepth &&
        (t->is_group(Delimiter::Brace) || t->is_group(Delimiter::Parenthesis))) {
      size_t handle = out.open_group(t->delimiter(), t->span);
      append_rewritten(out, t->inner_begin(), t->inner_end(), depth + 1);
      out.close_group(handle);
      Token& group = out.mutable_entries()[handle];
      group.span_open = t->span_open;
      group.span_close = t->span_close;
    } else {
      out.append_tree(t);
    }
    t = t->next();
  }
}

}  // namespace scan_detail

std::vector<FoundItem> find_derive_items(const TokenStream& file) {
  std::vector<FoundItem> out;
  std::vector<TokenRange> pending{file.range()};
  while (!pending.empty()) {
    TokenRange run = pending.back();
    pending.pop_back();
    scan_detail::scan_run(run.begin, run.end, out, pending);
  }
  // Tokens are stored in source order, so their addresses give it.
  std::sort(out.begin(), out.end(),
            [](const FoundItem& a, const FoundItem& b) { return a.item.begin < b.item.begin; });
  return out;
}

TokenStream derive_input(const FoundItem& item) {
  TokenStream out;
  scan_detail::append_rewritten(out, item.item.begin, item.item.end, 0);
  return out;
}

}  // namespace fx::expand_tool
