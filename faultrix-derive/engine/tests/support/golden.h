// Expected generated code kept in golden files that read like Rust
// (tests/golden/<name>.rs). A file holds one section per case, each
// starting with a line `// case: <title>`. A case passes when the section
// lexes to the same tokens as the generated code, compared by their text
// form, as EXPECT_TOKENS does; a failure shows both laid out as Rust, line
// by line. FAULTRIX_BLESS=1 rewrites a file from what the cases generated.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tokens/token.h"

namespace fx::testing {

// `ts` laid out as Rust source, one statement, item or brace a line,
// indented four spaces a brace level; it lexes back to the same tokens
// with the same spacing.
std::vector<std::string> rust_lines(const TokenStream& ts);

class Golden {
 public:
  // Reads tests/golden/<name>.rs (a missing file has no sections).
  explicit Golden(std::string name);
  // Writes the file when blessing.
  ~Golden();

  // EXPECTs that `actual` matches the section titled `title`. Needs an
  // installed Context, to lex the section.
  void expect(std::string_view title, const TokenStream& actual);

 private:
  struct Section {
    std::string title;
    std::vector<std::string> lines;
  };

  std::string path_;
  std::vector<Section> sections_;
  std::vector<Section> blessed_;
  bool bless_;
};

}  // namespace fx::testing
