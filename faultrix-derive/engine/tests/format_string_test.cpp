// Reading a format string once: the text, each placeholder's argument and
// format spec, the names of `name$` counts, and where the string is broken.
#include "derive/format_string.h"

#include <string>

#include "tests/support/testing.h"

namespace fx {
namespace {

class FormatStringTest : public testing::EngineTest {
 protected:
  // The pieces in one line: `T[text]`, `I[digits|spec]` and `N[name|spec]`
  // (with `+` when no `}` follows), `C[name]`, `M`.
  static std::string pieces_of(Str message) {
    std::string out;
    for (const FormatPiece& p : scan_format_string(message).pieces) {
      if (!out.empty()) out += ' ';
      switch (p.kind) {
        case FormatPiece::Kind::Text: out += "T[" + std::string(p.text) + "]"; break;
        case FormatPiece::Kind::Index:
        case FormatPiece::Kind::Name:
          out += p.kind == FormatPiece::Kind::Index ? "I[" : "N[";
          out += std::string(p.text) + "|" + std::string(p.spec) + "]";
          if (!p.closed) out += '+';
          break;
        case FormatPiece::Kind::Count: out += "C[" + std::string(p.text) + "]"; break;
        case FormatPiece::Kind::Malformed: out += "M"; break;
      }
    }
    return out;
  }
};

TEST_F(FormatStringTest, ReadsTextPlaceholdersAndCounts) {
  const struct {
    const char* message;
    const char* pieces;
  } cases[] = {
      {"", ""},
      {"plain é", "T[plain é]"},
      {"at {path}: {code:?}", "T[at {] N[path|] T[}: {] N[code|:?] T[:?}]"},
      // Numbers keep their digits as written; the spec is text too.
      {"{007:>8} {}", "T[{] I[007|:>8] T[:>8} {] T[}]"},
      // Escaped braces are text, whatever follows them.
      {"{{x}} {{{x}}}", "T[{{] T[x}} {{] T[{] N[x|] T[}}}]"},
      // Names follow the identifier rules; a raw one is no name.
      {"{größe} {_} {r#type}", "T[{] N[größe|] T[} {] N[_|] T[} {] T[r#type}]"},
      // Widths and precisions named by `name$`, with or without an argument;
      // a `$` outside a format spec counts nothing.
      {"{v:>width$.prec$} {:.p$} {:1$} a$ {{b$}}",
       "T[{] N[v|:>width$.prec$] C[width] C[prec] T[:>width$.prec$} {] C[p] T[:.p$} {] T[:1$} a$ {{] "
       "T[b$}}]"},
      // A placeholder never closed, and a `{` that ends the string.
      {"{x:? {y", "T[{] N[x|:? {y]+ T[:? {] N[y|]+"},
      {"ends {", "T[ends {] M"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(pieces_of(c.message), c.pieces);
  }
}

TEST_F(FormatStringTest, BracesMakeAFormatString) {
  for (const char* message : {"a }} b", "{{", "{x}", "{"}) {
    EXPECT_TRUE(scan_format_string(message).has_braces) << message;
  }
  EXPECT_FALSE(scan_format_string("no braces $x$").has_braces);
}

TEST_F(FormatStringTest, TakeIntAndTakeIdentSplitAtTheFirstRejectedCharacter) {
  const struct {
    const char* text;
    const char* digits;
    const char* ident;
  } rows[] = {
      {"12ab}", "12", "12ab"}, {"x_1:?}", "", "x_1"}, {"007", "007", "007"}, {"", "", ""},     {"é", "", "é"},
      {"größe}", "", "größe"}, {"ä:?}", "", "ä"},     {"a→b", "", "a"},      {"a-b", "", "a"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    Str rest = r.text;
    EXPECT_EQ(take_int(rest), r.digits);
    EXPECT_EQ(rest, Str(r.text).substr(Str(r.digits).size()));
    rest = r.text;
    EXPECT_EQ(take_ident(rest), r.ident);
    EXPECT_EQ(rest, Str(r.text).substr(Str(r.ident).size()));
  }
}

}  // namespace
}  // namespace fx
