// The words the identifier parser refuses as path-segment identifiers.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "syntax/parse.h"

namespace fx {

namespace keywords_detail {

// Strict and reserved keywords of current editions. `self`, `Self`,
// `super` and `crate` start paths and are left out; `gen` is reserved only
// from the 2024 edition on, where rustc already rejects it as a name, so it
// stays usable for older editions.
constexpr std::string_view kReserved[] = {
    "_",      "abstract", "as",     "async",  "await",   "become", "box",   "break",  "const",
    "continue", "do",     "dyn",    "else",   "enum",    "extern", "false", "final",  "fn",
    "for",    "if",       "impl",   "in",     "let",     "loop",   "macro", "match",  "mod",
    "move",   "mut",      "override", "priv", "pub",     "ref",    "return", "static", "struct",
    "trait",  "true",     "try",    "type",   "typeof",  "unsafe", "unsized", "use",  "virtual",
    "where",  "while",    "yield",
};
constexpr size_t kLongestReserved = 8;

// A word of at most eight bytes packed into an integer, first byte highest
// (identifiers hold no NUL, so distinct words give distinct keys). The
// lookup runs on nearly every identifier; integer keys keep it to a few
// compares.
constexpr uint64_t word_key(std::string_view w) {
  uint64_t key = 0;
  for (size_t i = 0; i < kLongestReserved; ++i) {
    key = key << 8 | (i < w.size() ? static_cast<unsigned char>(w[i]) : 0u);
  }
  return key;
}

constexpr auto kReservedKeys = [] {
  std::array<uint64_t, std::size(kReserved)> keys{};
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = word_key(kReserved[i]);
  std::sort(keys.begin(), keys.end());
  return keys;
}();

}  // namespace keywords_detail

bool is_reserved_word(std::string_view word) {
  using namespace keywords_detail;
  // Every keyword starts with `_` or a lowercase letter; capitalised type
  // names, the most common identifiers here, need no search.
  if (word.empty() || word.size() > kLongestReserved || word[0] < '_') return false;
  return std::binary_search(kReservedKeys.begin(), kReservedKeys.end(), word_key(word));
}

}  // namespace fx
