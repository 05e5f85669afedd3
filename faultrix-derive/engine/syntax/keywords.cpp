// The words the identifier parser refuses as path-segment identifiers.
#include <cstdint>

#include "base/str.h"
#include "syntax/parse.h"

namespace fx {

namespace keywords_detail {

// Strict and reserved keywords of current editions. `self`, `Self`,
// `super` and `crate` start paths and are left out; `gen` is reserved only
// from the 2024 edition on, where rustc already rejects it as a name, so it
// stays usable for older editions.
constexpr Str kReserved[] = {
    "_",      "abstract", "as",      "async",  "await",   "become", "box",   "break", "const", "continue",
    "do",     "dyn",      "else",    "enum",   "extern",  "false",  "final", "fn",    "for",   "if",
    "impl",   "in",       "let",     "loop",   "macro",   "match",  "mod",   "move",  "mut",   "override",
    "priv",   "pub",      "ref",     "return", "static",  "struct", "trait", "true",  "try",   "type",
    "typeof", "unsafe",   "unsized", "use",    "virtual", "where",  "while", "yield",
};
constexpr size_t kLongestReserved = 8;

// A word of at most eight bytes packed into an integer, first byte highest
// (identifiers hold no NUL, so distinct words give distinct keys). The
// lookup runs on nearly every identifier; integer keys keep it to a few
// compares.
constexpr uint64_t word_key(Str w) {
  uint64_t key = 0;
  for (size_t i = 0; i < kLongestReserved; ++i) {
    key = key << 8 | (i < w.size() ? static_cast<unsigned char>(w[i]) : 0u);
  }
  return key;
}

constexpr size_t kReservedCount = sizeof kReserved / sizeof kReserved[0];

struct Keys {
  uint64_t sorted[kReservedCount];
};

// The keys in ascending order, sorted once at compile time.
constexpr Keys kReservedKeys = [] {
  Keys keys{};
  for (size_t i = 0; i < kReservedCount; ++i) {
    uint64_t key = word_key(kReserved[i]);
    size_t j = i;
    for (; j > 0 && keys.sorted[j - 1] > key; --j) keys.sorted[j] = keys.sorted[j - 1];
    keys.sorted[j] = key;
  }
  return keys;
}();

}  // namespace keywords_detail

bool is_reserved_word(Str word) {
  using namespace keywords_detail;
  // Every keyword starts with `_` or a lowercase letter; capitalised type
  // names, the most common identifiers here, need no search.
  if (word.empty() || word.size() > kLongestReserved || word[0] < '_') return false;
  uint64_t key = word_key(word);
  size_t lo = 0;
  size_t hi = kReservedCount;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (kReservedKeys.sorted[mid] < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < kReservedCount && kReservedKeys.sorted[lo] == key;
}

}  // namespace fx
