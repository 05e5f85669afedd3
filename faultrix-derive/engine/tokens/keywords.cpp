// Rust's keywords (keywords.h).
#include "tokens/keywords.h"

#include <cstdint>

#include "base/str.h"

namespace fx::keywords_detail {

// What a keyword is, as bits.
enum Class : uint8_t {
  // Refused as the identifier of a path segment.
  kReserved = 1,
  // Begins paths; cannot be written raw.
  kPathStart = 2,
  // A keyword from the 2018 edition on only.
  kSince2018 = 4,
  // Reserved from the 2024 edition on only, where rustc already rejects it
  // as a name, so it stays usable for older editions and is not kReserved.
  kSince2024 = 8,
};

struct Keyword {
  Str word;
  uint8_t classes;
};

// Strict and reserved keywords of current editions, and those that begin
// paths, in byte order (which is the order of their keys below).
constexpr Keyword kKeywords[] = {
    {"Self", kPathStart},
    {"_", kReserved | kPathStart},
    {"abstract", kReserved},
    {"as", kReserved},
    {"async", kReserved | kSince2018},
    {"await", kReserved | kSince2018},
    {"become", kReserved},
    {"box", kReserved},
    {"break", kReserved},
    {"const", kReserved},
    {"continue", kReserved},
    {"crate", kPathStart},
    {"do", kReserved},
    {"dyn", kReserved | kSince2018},
    {"else", kReserved},
    {"enum", kReserved},
    {"extern", kReserved},
    {"false", kReserved},
    {"final", kReserved},
    {"fn", kReserved},
    {"for", kReserved},
    {"gen", kSince2024},
    {"if", kReserved},
    {"impl", kReserved},
    {"in", kReserved},
    {"let", kReserved},
    {"loop", kReserved},
    {"macro", kReserved},
    {"match", kReserved},
    {"mod", kReserved},
    {"move", kReserved},
    {"mut", kReserved},
    {"override", kReserved},
    {"priv", kReserved},
    {"pub", kReserved},
    {"ref", kReserved},
    {"return", kReserved},
    {"self", kPathStart},
    {"static", kReserved},
    {"struct", kReserved},
    {"super", kPathStart},
    {"trait", kReserved},
    {"true", kReserved},
    {"try", kReserved | kSince2018},
    {"type", kReserved},
    {"typeof", kReserved},
    {"unsafe", kReserved},
    {"unsized", kReserved},
    {"use", kReserved},
    {"virtual", kReserved},
    {"where", kReserved},
    {"while", kReserved},
    {"yield", kReserved},
};
constexpr size_t kLongest = 8;
constexpr size_t kCount = sizeof kKeywords / sizeof kKeywords[0];

// A word of at most eight bytes packed into an integer, first byte highest
// (identifiers hold no NUL, so distinct words give distinct keys). The
// lookup runs on nearly every identifier; integer keys keep it to a few
// compares.
constexpr uint64_t word_key(Str w) {
  uint64_t key = 0;
  for (size_t i = 0; i < kLongest; ++i)
    key = key << 8 | (i < w.size() ? static_cast<unsigned char>(w[i]) : 0u);
  return key;
}

struct Table {
  uint64_t keys[kCount];
  uint8_t classes[kCount];
};

// The keys with their classes, computed once at compile time.
constexpr Table kTable = [] {
  Table t{};
  for (size_t i = 0; i < kCount; ++i) {
    t.keys[i] = word_key(kKeywords[i].word);
    t.classes[i] = kKeywords[i].classes;
  }
  return t;
}();

// The search needs ascending keys.
constexpr bool ascending() {
  for (size_t i = 1; i < kCount; ++i) {
    if (kTable.keys[i - 1] >= kTable.keys[i]) return false;
  }
  return true;
}
static_assert(ascending(), "keywords out of byte order");

uint8_t classes_of(Str word) {
  // Every keyword but `Self` starts with `_` or a lowercase letter;
  // capitalised type names, the most common identifiers here, need no
  // search.
  if (word.empty() || word.size() > kLongest || (word[0] < '_' && word != "Self")) return 0;
  uint64_t key = word_key(word);
  size_t lo = 0;
  size_t hi = kCount;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (kTable.keys[mid] < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < kCount && kTable.keys[lo] == key ? kTable.classes[lo] : 0;
}

}  // namespace fx::keywords_detail

namespace fx {

using namespace keywords_detail;

bool is_reserved_word(Str word) { return (classes_of(word) & kReserved) != 0; }
bool cannot_be_raw(Str word) { return (classes_of(word) & kPathStart) != 0; }
bool is_keyword(Str word) { return (classes_of(word) & (kReserved | kPathStart)) != 0; }
bool is_later_edition_keyword(Str word) { return (classes_of(word) & kSince2018) != 0; }
bool is_2024_edition_keyword(Str word) { return (classes_of(word) & kSince2024) != 0; }

}  // namespace fx
