// The expansion tool's C++: which items the scanner finds in whole files,
// the derive input it builds for them, and the rustc-style rendering of
// diagnostics.
#include <string>
#include <vector>

#include "expand_tool/render.h"
#include "expand_tool/scan.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

using expand_tool::find_derive_items;

class ExpandToolTest : public testing::EngineTest {
 protected:
  // "Name@derive" for every item found, in order.
  std::string found(std::string_view source) {
    std::string out;
    for (const expand_tool::FoundItem& item : find_derive_items(lex(source))) {
      if (!out.empty()) out += ' ';
      out += std::string(item.name->text) + "@" + covered(item.derive_name->span);
    }
    return out;
  }
};

TEST_F(ExpandToolTest, FindsDeriveItemsWhereverItemsCanStand) {
  struct Case {
    const char* source;
    const char* found;
  };
  const Case cases[] = {
      {"#[derive(Error)] struct A;", "A@Error"},
      {"#[derive(Debug, faultrix::Error)] pub(crate) enum B { X }", "B@Error"},
      {"#[derive(::faultrix::Error, Debug)] pub union C { a: u8 }", "C@Error"},
      {"#[cfg_attr(feature = \"x\", derive(Error))] struct D;", "D@Error"},
      {"#[cfg_attr(all(), cfg_attr(any(), derive(Debug, Error)))] struct E;", "E@Error"},
      // Modules, function bodies after statements, impl blocks, closures.
      {"mod m { mod n { #[derive(Error)] struct F; } }", "F@Error"},
      {"fn f() { let x = 1; if !x { } #[derive(Error)] struct G; }", "G@Error"},
      {"impl T { fn f() { let c = || { #[derive(Error)] enum H {} }; } }", "H@Error"},
      // Other derives, attributes in between, items that derive nothing.
      {"#[derive(Debug)] struct I; #[derive(Error)] #[error(\"x\")] struct J;", "J@Error"},
      {"struct K; enum L { A } union M { a: u8 } fn union() {}", ""},
      {"#[derive(MyError, Error2)] struct N;", ""},
      // Macro input is not searched; the item after it is found.
      {"macro_rules! m { () => { #[derive(Error)] struct O; } } #[derive(Error)] struct P;", "P@Error"},
      {"thread_local! { #[derive(Error)] static Q: u8 = 0; }", ""},
      // A generic item ends at its body, not at a brace in its generics;
      // the next item is still found.
      {"#[derive(Error)] struct R<const N: usize = { 3 }> where T: Fn() -> u8 { a: u8 } "
       "#[derive(Error)] struct S(u8);",
       "R@Error S@Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(found(c.source), c.found);
  }
}

TEST_F(ExpandToolTest, ItemRangeCoversAttributesToTheEnd) {
  const TokenStream& ts = lex("fn f() {}\n/// Doc.\n#[derive(Error)]\npub struct A(u8);\nstruct B;");
  std::vector<expand_tool::FoundItem> items = find_derive_items(ts);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(covered(items[0].item.first_span(), items[0].item.last_span()),
            "/// Doc.\n#[derive(Error)]\npub struct A(u8);");
}

TEST_F(ExpandToolTest, DeriveInputAppliesCfgAttrAndDropsDerives) {
  const TokenStream& ts =
      lex("#[derive(Debug)] #[cfg_attr(x, derive(Error), error(\"e {0}\"))] enum E {"
          " #[cfg_attr(y, error(\"a\"))] A(#[cfg_attr(z, source)] Src), #[doc = \"d\"] B }");
  std::vector<expand_tool::FoundItem> items = find_derive_items(ts);
  ASSERT_EQ(items.size(), 1u);
  TokenStream input = expand_tool::derive_input(items[0]);
  EXPECT_TOKENS(input, R"(#[error("e {0}")] enum E { #[error("a")] A(#[source] Src), #[doc = "d"] B })");
  // Every token keeps the span of the token it was copied from.
  const Token* a = find(input, "A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(covered(a->span), "A");
}

TEST(ExpandToolRender, OneLineDiagnosticHasCaretsUnderTheRange) {
  std::string source = "struct S {\n    a: u8,\n}\n";
  uint32_t begin = static_cast<uint32_t>(source.find("a: u8"));
  EXPECT_EQ(expand_tool::render_diagnostic(source, "src/x.rs", "bad field", begin, begin + 5),
            "error: bad field\n"
            " --> src/x.rs:2:5\n"
            "  |\n"
            "2 |     a: u8,\n"
            "  |     ^^^^^\n"
            "\n");
}

TEST(ExpandToolRender, MultiLineDiagnosticsAsRustcDrawsThem) {
  std::string source = "enum E {\n    /// Doc.\n    Second { code: u8 },\n}\n";
  uint32_t begin = static_cast<uint32_t>(source.find("/// Doc."));
  uint32_t end = static_cast<uint32_t>(source.find("},") + 1);
  EXPECT_EQ(expand_tool::render_diagnostic(source, "a.rs", "missing", begin, end),
            "error: missing\n"
            " --> a.rs:2:5\n"
            "  |\n"
            "2 | /     /// Doc.\n"
            "3 | |     Second { code: u8 },\n"
            "  | |_______________________^\n"
            "\n");
  // A range starting mid-line is led to by an underline.
  begin = static_cast<uint32_t>(source.find("Doc."));
  EXPECT_EQ(expand_tool::render_diagnostic(source, "a.rs", "m", begin, end),
            "error: m\n"
            " --> a.rs:2:9\n"
            "  |\n"
            "2 |       /// Doc.\n"
            "  |  _________^\n"
            "3 | |     Second { code: u8 },\n"
            "  | |_______________________^\n"
            "\n");
}

TEST(ExpandToolRender, ColumnsCountCharactersAndEmptyRangesGetOneCaret) {
  std::string source = "let s = \"\xc3\xa9\xc3\xa9\"; x";
  uint32_t at = static_cast<uint32_t>(source.find('x'));
  expand_tool::LineCol lc = expand_tool::line_col(source, at);
  EXPECT_EQ(lc.line, 1u);
  EXPECT_EQ(lc.col, 15u);
  EXPECT_EQ(expand_tool::render_diagnostic(source, "f", "m", at, at),
            "error: m\n --> f:1:15\n  |\n1 | let s = \"\xc3\xa9\xc3\xa9\"; x\n  |               ^\n\n");
}

}  // namespace
}  // namespace fx
