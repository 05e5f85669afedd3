// The golden files of generated code: the layout they are written in, the
// line diff a mismatch shows, and how a file fails (a difference, a missing
// file or case, a case nobody asks for) or is blessed.
#include "tests/support/golden.h"

#include <gtest/gtest-spi.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/lexer.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

using testing::Golden;
using testing::line_diff;
using testing::rust_lines;

class GoldenTest : public testing::EngineTest {
 protected:
  GoldenTest()
      : path_((std::filesystem::temp_directory_path() /
               ("fx-golden-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".rs"))
                  .string()) {}
  ~GoldenTest() override { std::filesystem::remove(path_); }

  void write(std::string_view text) { std::ofstream(path_) << text; }
  std::string read() const {
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  const std::string path_;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST_F(GoldenTest, LayoutReadsLikeRust) {
  // Function bodies and braces that hold statements or arms take lines of
  // their own; struct expressions, patterns and attributes' contents stay on
  // theirs; an attribute ends its line.
  TokenStream ts = lex_plain(
      "#[allow(x)] impl<'a> T for S<'a> where for<'b> Self: A + B { fn f(&self) -> u8 { S { a: 1 }.g() } "
      "m! { x, { let a = 1; match a { P { x, .. } => {} Q {} | R if c => {} _ => x?, } } } }");
  EXPECT_EQ(joined(rust_lines(ts)),
            "#[allow(x)]\n"
            // `<` is alone: kept apart from the quote after it.
            "impl< 'a> T for S< 'a> where for< 'b> Self: A + B {\n"
            "    fn f(&self) -> u8 {\n"
            "        S { a: 1 }.g()\n"
            "    }\n"
            "    m! {\n"
            "        x, {\n"
            "            let a = 1;\n"
            "            match a {\n"
            "                P { x, .. } => {}\n"
            "                Q {} | R if c => {}\n"
            "                _ => x?,\n"
            "            }\n"
            "        }\n"
            "    }\n"
            "}\n");
}

TEST_F(GoldenTest, LayoutLexesBackToTheSameTokensAndSpacing) {
  const char* sources[] = {
      // Joint and alone puncts side by side, lifetimes, paths.
      "a: ::b::c<'d, T> >= x => y ..= z; x = > y; & &'a mut b; |x| x + 1; -> <",
      "#![inner] # [outer] #[a] # b",
      "fn f() {} fn g() -> u8 { 1 } fn h<F: Fn(u8) -> u8>() where u8: Copy {}",
      "if let Some(x) = &y { x } else if z { w } else { v }",
      "match (a, b,) { (x, y,) => ::core::write!(f, \"{x}\", y), _ => {} }",
      "{ {} } () [] {} (()) ((),) [[]]",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    TokenStream ts = lex_plain(source);
    std::string laid_out = joined(rust_lines(ts));
    EXPECT_EQ(text_of(laid_out), text(ts)) << laid_out;
  }
}

TEST_F(GoldenTest, LineDiffShowsWhatChangedWithContext) {
  std::vector<std::string> lines = {"a", "b", "c", "d", "e", "f", "g", "h"};
  EXPECT_EQ(line_diff(lines, lines), "");
  // A line added: only it, with two lines around it.
  std::vector<std::string> added = {"a", "b", "c", "d", "new", "e", "f", "g", "h"};
  EXPECT_EQ(line_diff(lines, added, 10), "@@ line 12 @@\n  c\n  d\n+ new\n  e\n  f\n");
  // A line changed and one removed, far apart: two hunks.
  std::vector<std::string> changed = {"A", "b", "c", "d", "e", "f", "h"};
  EXPECT_EQ(line_diff(lines, changed),
            "@@ line 1 @@\n- a\n+ A\n  b\n  c\n@@ line 5 @@\n  e\n  f\n- g\n  h\n");
  EXPECT_EQ(line_diff({}, {"x"}), "@@ line 1 @@\n+ x\n");
}

TEST_F(GoldenTest, MatchingCaseIgnoresLayoutAndPasses) {
  write("// case: one\nfn f() {\n    x\n}\n\n// case: two\nlet   a =\n  1;\n");
  Golden golden(path_, /*bless=*/false);
  golden.expect("one", lex_plain("fn f() { x }"));
  golden.expect("two", lex_plain("let a = 1;"));
}

TEST_F(GoldenTest, DifferenceFailsWithTheLinesThatDiffer) {
  write("// case: impl\nimpl S {\n    fn f() {\n        a;\n        b;\n    }\n}\n");
  Golden golden(path_, /*bless=*/false);
  EXPECT_NONFATAL_FAILURE(golden.expect("impl", lex_plain("impl S { fn f() { a; c; } }")),
                          ".rs:1: case `impl`: the generated code differs (- golden, + generated):\n"
                          "@@ line 3 @@\n"
                          "      fn f() {\n"
                          "          a;\n"
                          "-         b;\n"
                          "+         c;\n"
                          "      }\n"
                          "  }\n");
}

TEST_F(GoldenTest, SpacingIsPartOfTheComparison) {
  // `= >` is not `=>`, `: :` not `::`.
  write("// case: arm\nx = > y\n\n// case: path\na: :b\n");
  Golden golden(path_, /*bless=*/false);
  EXPECT_NONFATAL_FAILURE(golden.expect("arm", lex_plain("x => y")), "- x = > y\n+ x => y\n");
  EXPECT_NONFATAL_FAILURE(golden.expect("path", lex_plain("a::b")), "- a: : b\n+ a::b\n");
}

TEST_F(GoldenTest, MissingFileOrCaseFails) {
  {
    Golden golden(path_, /*bless=*/false);
    EXPECT_NONFATAL_FAILURE(golden.expect("x", lex_plain("x")), "no golden file");
  }
  write("// case: x\nx\n");
  Golden golden(path_, /*bless=*/false);
  EXPECT_NONFATAL_FAILURE(golden.expect("y", lex_plain("y")), "no case `y` in");
  golden.expect("x", lex_plain("x"));
  EXPECT_NONFATAL_FAILURE(golden.expect("x", lex_plain("x")), "case `x` asked for twice");
  EXPECT_NONFATAL_FAILURE(golden.expect("a\nb", lex_plain("x")), "a case title is one line");
}

TEST_F(GoldenTest, CaseThatNoTestAsksForFails) {
  write("// case: kept\nx\n\n// case: stale\ny\n");
  EXPECT_NONFATAL_FAILURE(
      {
        Golden golden(path_, /*bless=*/false);
        golden.expect("kept", lex_plain("x"));
      },
      ".rs:4: case `stale` is expected by no case of the test (FAULTRIX_BLESS=1 removes it)");
}

TEST_F(GoldenTest, BlessingWritesWhatWasGeneratedAndThenItMatches) {
  write("// case: stale\ny\n");
  {
    Golden golden(path_, /*bless=*/true);
    golden.expect("first", lex_plain("fn f() { a; }"));
    golden.expect("second", lex_plain("#[x] struct S;"));
  }
  EXPECT_EQ(read(), "// case: first\nfn f() {\n    a;\n}\n\n// case: second\n#[x]\nstruct S;\n");
  Golden golden(path_, /*bless=*/false);
  golden.expect("first", lex_plain("fn f() { a; }"));
  golden.expect("second", lex_plain("#[x] struct S;"));
}

}  // namespace
}  // namespace fx
