// Expected generated code kept in golden files that read like Rust
// (tests/golden/<name>.rs). A file holds one section per case, each
// starting with a line `// case: <title>`. A case passes when the section
// lexes to the same tokens as the generated code, compared by their text
// form (spacing included), as EXPECT_TOKENS does; a failure shows the lines
// that differ, both sides laid out as Rust. A file belongs to one Golden
// (one test): every case it holds must be expected there, and a missing
// file or case fails. FAULTRIX_BLESS=1 rewrites the file from what the
// cases generated.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tokens/token.h"

namespace fx::testing {

// `ts` laid out as Rust source, one statement, item, match arm or brace a
// line, indented four spaces a brace level (function bodies and braces
// that hold statements, items or arms get lines of their own); it lexes
// back to the same tokens with the same spacing.
std::vector<std::string> rust_lines(const TokenStream& ts);

// The lines of `expected` and `actual` that differ, found by their longest
// common subsequence: hunks headed `@@ line N @@` (N counting from
// `first_line`, the number of `expected`'s first line), each line marked
// `-` (only expected), `+` (only actual) or ` ` (context, two lines around
// a change). Empty when the lines are equal.
std::string line_diff(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                      size_t first_line = 1);

class Golden {
 public:
  // tests/golden/<name>.rs, blessed when FAULTRIX_BLESS=1.
  explicit Golden(std::string_view name);
  // The file at `path`, blessed when `bless`.
  Golden(std::string path, bool bless);
  // Writes the file when blessing; otherwise fails for every case of the
  // file that no expect() asked for (unless the test failed already).
  ~Golden();
  Golden(const Golden&) = delete;
  Golden& operator=(const Golden&) = delete;

  // EXPECTs that `actual` matches the section titled `title` (one line,
  // asked for once). Needs an installed Context, to lex the section.
  void expect(std::string_view title, const TokenStream& actual);

 private:
  struct Section {
    std::string title;
    // The number of its `// case:` line in the file.
    size_t line = 0;
    std::vector<std::string> lines;
    bool expected = false;
  };

  std::string path_;
  bool bless_;
  bool exists_ = false;
  std::vector<Section> sections_;
  std::vector<Section> blessed_;
  std::vector<std::string> titles_;
};

}  // namespace fx::testing
