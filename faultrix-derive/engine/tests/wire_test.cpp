// The wire format's constants, and the status the Rust side reads, agree on
// both sides of the bridge: the Rust half (src/lib.rs) spells each one as a
// `const`, read here from its source and compared with the engine's value.
#include "bridge/wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "bridge/entry.h"
#include "tokens/token.h"

namespace fx {
namespace {

// `const NAME: u32 = VALUE;` lines (or `usize`, `i32`) of the
// Rust source; VALUE is a decimal or hex literal (with `_` separators) or
// `1 << N`.
std::map<std::string, uint64_t> rust_constants(const std::string& source) {
  std::map<std::string, uint64_t> out;
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("const ", 0) != 0) continue;
    size_t colon = line.find(':');
    size_t eq = line.find('=');
    size_t semi = line.find(';');
    if (colon == std::string::npos || eq == std::string::npos || semi == std::string::npos) continue;
    std::string name = line.substr(6, colon - 6);
    std::string type = line.substr(colon + 1, eq - colon - 1);
    if (type != " u32 " && type != " usize " && type != " i32 ") continue;
    std::string value;
    for (char c : line.substr(eq + 1, semi - eq - 1)) {
      if (c != '_' && c != ' ') value += c;
    }
    size_t shift = value.find("<<");
    uint64_t n = shift == std::string::npos
                     ? std::stoull(value, nullptr, 0)
                     : std::stoull(value.substr(0, shift)) << std::stoull(value.substr(shift + 2));
    out[name] = n;
  }
  return out;
}

TEST(WireTest, RustConstantsMatchTheEngine) {
  std::ifstream file(FX_CRATE_DIR "/src/lib.rs");
  ASSERT_TRUE(file) << "cannot read " FX_CRATE_DIR "/src/lib.rs";
  std::stringstream text;
  text << file.rdbuf();
  std::map<std::string, uint64_t> rust = rust_constants(text.str());

  const struct {
    const char* rust_name;
    uint64_t engine_value;
  } table[] = {
      {"MAGIC", wire::kMagic},
      {"FLAG_CAN_PROVIDE", wire::kFlagCanProvide},
      {"KIND_IDENT", uint64_t(wire::RecordKind::Ident)},
      {"KIND_PUNCT", uint64_t(wire::RecordKind::Punct)},
      {"KIND_LITERAL", uint64_t(wire::RecordKind::Literal)},
      {"KIND_GROUP_OPEN", uint64_t(wire::RecordKind::GroupOpen)},
      {"KIND_GROUP_CLOSE", uint64_t(wire::RecordKind::GroupClose)},
      {"KIND_TEXT", uint64_t(wire::RecordKind::Text)},
      {"RECIPE_RESOLVED_AT", uint64_t(wire::RecipeKind::ResolvedAt)},
      {"RECIPE_JOIN", uint64_t(wire::RecipeKind::Join)},
      {"RECIPE_MIXED_SITE", uint64_t(wire::RecipeKind::MixedSite)},
      {"DELIMITER_PARENTHESIS", uint64_t(Delimiter::Parenthesis)},
      {"DELIMITER_BRACE", uint64_t(Delimiter::Brace)},
      {"DELIMITER_BRACKET", uint64_t(Delimiter::Bracket)},
      {"DELIMITER_NONE", uint64_t(Delimiter::None)},
      {"INPUT_HEADER_WORDS", wire::kInputHeaderWords},
      {"OUTPUT_HEADER_WORDS", wire::kOutputHeaderWords},
      {"RECORD_WORDS", wire::kRecordWords},
      {"RECIPE_WORDS", wire::kRecipeWords},
      {"STATUS_OUT_OF_MEMORY", uint64_t(bridge::kOutOfMemory)},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.rust_name);
    auto found = rust.find(row.rust_name);
    ASSERT_NE(found, rust.end()) << "no such const in src/lib.rs";
    EXPECT_EQ(found->second, row.engine_value);
    rust.erase(found);
  }
  // A wire constant the Rust side adds must be added to the table too.
  for (const auto& [name, value] : rust)
    ADD_FAILURE() << "src/lib.rs has const " << name << " with no engine twin";
}

}  // namespace
}  // namespace fx
