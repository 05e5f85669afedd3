// Rust's keywords, in one table: which words the parser refuses as
// identifiers, which cannot be raw, and which editions reserve them.
#pragma once

#include "base/str.h"

namespace fx {

// Words that can never be an identifier of a path segment: the language's
// strict and reserved keywords, "_" included. `self`, `Self`, `super` and
// `crate` are keywords too, but begin paths, so they are not in this set.
bool is_reserved_word(Str word);

// Words no raw identifier may spell: `_` and the keywords that begin paths
// (`crate`, `self`, `Self`, `super`). rustc refuses `r#crate`, and so must
// every identifier the engine writes.
bool cannot_be_raw(Str word);

// Every keyword a plain identifier cannot spell: the reserved words and
// those that begin paths.
bool is_keyword(Str word);

// Is `word` a keyword only from the 2018 edition on (`async`, `await`,
// `dyn`, `try`): code of the 2015 edition may name fields with it. The
// derive cannot know the edition of its input, and where such a word is a
// keyword it can never name a field unraw'd, so a `.try` that starts an
// expression means that field in every edition.
bool is_later_edition_keyword(Str word);

// Is `word` reserved only from the 2024 edition on (`gen`): rustc of that
// edition refuses it as a name, and every edition accepts it raw.
bool is_2024_edition_keyword(Str word);

}  // namespace fx
