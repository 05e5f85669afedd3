// Golden files of generated code (golden.h).
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "derive/unraw.h"
#include "host/lexer.h"
#include "syntax/parse.h"
#include "tests/support/text.h"
#include "tokens/walk.h"

namespace fx::testing {

namespace {

constexpr std::string_view kCase = "// case: ";

// One token or delimiter of a stream, in order.
struct Piece {
  enum Role { Token, Open, Close } role;
  const fx::Token* token;
  // The group the piece stands in (a group's open and close stand in it
  // too), null at the top.
  const fx::Token* parent;
};

bool is(const Piece& p, char c) { return p.role == Piece::Token && p.token->is_punct(c); }

// Whether a brace group holds match arms: a `=>` among its trees.
bool holds_arms(const fx::Token* g) {
  if (g == nullptr || !g->is_group(Delimiter::Brace)) return false;
  for (const fx::Token* t = g->inner_begin(); t != g->inner_end(); t = t->next()) {
    if (t->is_punct('=') && t->joint() && t->next() != g->inner_end() && t->next()->is_punct('>'))
      return true;
  }
  return false;
}

char delimiter_char(Delimiter d, bool open) {
  switch (d) {
    case Delimiter::Parenthesis: return open ? '(' : ')';
    case Delimiter::Brace: return open ? '{' : '}';
    case Delimiter::Bracket: return open ? '[' : ']';
    case Delimiter::None: break;
  }
  return 0;
}

// The pieces of a stream and where its lines break.
class Layout {
 public:
  explicit Layout(const TokenStream& ts) {
    // The visible groups open at the walk's position, innermost last, and
    // for the top and each of them whether a `fn` has come whose body has
    // not.
    std::vector<const fx::Token*> open;
    std::vector<bool> in_signature{false};
    auto parent = [&] { return open.empty() ? nullptr : open.back(); };
    walk_entries(
        ts.begin(), ts.end(),
        [&](const fx::Token& t) {
          if (t.is_group() && t.delimiter() == Delimiter::None) return;
          pieces_.push_back(Piece{t.is_group() ? Piece::Open : Piece::Token, &t, parent()});
          if (t.is_ident("fn")) in_signature.back() = true;
          if (t.is_punct(';')) in_signature.back() = false;
          if (t.is_group(Delimiter::Brace) && in_signature.back()) {
            fn_bodies_.push_back(&t);
            in_signature.back() = false;
          }
          if (t.is_group()) {
            open.push_back(&t);
            in_signature.push_back(false);
          }
        },
        [&](const fx::Token& g) {
          if (g.delimiter() == Delimiter::None) return;
          open.pop_back();
          in_signature.pop_back();
          pieces_.push_back(Piece{Piece::Close, &g, parent()});
        });
  }

  const std::vector<Piece>& pieces() const { return pieces_; }

  // A function body, and a brace group that holds statements, items or
  // match arms (a `;`, a nested brace group or a `=>` among its trees),
  // takes lines of its own; other braces (struct expressions and patterns)
  // stay on the line.
  bool block(const Piece& p) const {
    if (p.role == Piece::Token || !p.token->is_group(Delimiter::Brace)) return false;
    for (const fx::Token* body : fn_bodies_) {
      if (body == p.token) return true;
    }
    for (const fx::Token* t = p.token->inner_begin(); t != p.token->inner_end(); t = t->next()) {
      if (t->is_punct(';') || t->is_group(Delimiter::Brace)) return true;
    }
    return holds_arms(p.token);
  }

  // The layout, where it keeps the tokens' spacing: a joint punct touches
  // the punct after it (and a quote its lifetime's name), an alone punct is
  // kept apart from a punct after it.
  const char* separator(size_t i) const {
    const Piece& a = pieces_[i - 1];
    const Piece& b = pieces_[i];
    bool a_punct = a.role == Piece::Token && a.token->is_punct();
    bool b_punct = b.role == Piece::Token && b.token->is_punct();
    if (a_punct && a.token->joint() && b.role == Piece::Token && (b_punct || b.token->is_ident())) return "";
    const char* sep = layout(i);
    return a_punct && b_punct && sep[0] == '\0' ? " " : sep;
  }

 private:
  // What reads best between two neighbouring pieces: "" or " ", or "\n"
  // for a line break.
  const char* layout(size_t i) const {
    const Piece& a = pieces_[i - 1];
    const Piece& b = pieces_[i];
    if (a.role == Piece::Open && block(a)) return b.role == Piece::Close ? "" : "\n";
    if (b.role == Piece::Close && block(b)) return a.role == Piece::Open ? "" : "\n";
    bool b_item =
        is(b, '#') || (b.role == Piece::Token && b.token->is_ident() && is_reserved_word(b.token->text));
    if (a.role == Piece::Close && a.token->is_group(Delimiter::Brace)) {
      if (b.role == Piece::Token && b.token->is_ident("else")) return " ";
      bool ends_statement = !(is(b, ',') || is(b, ';') || is(b, '.') || is(b, '?') || b.role == Piece::Close);
      // Among match arms a brace ends a pattern (before `=>`, `|` or a
      // guard) or an arm's body.
      bool ends_arm = holds_arms(a.parent) && !(is(b, '=') || is(b, '|') || b.token->is_ident("if"));
      if (block(a) || ends_arm ? ends_statement : b_item) return "\n";
    }
    if (is(a, ';') || (is(a, ',') && holds_arms(a.parent))) return "\n";
    bool braces = (a.role == Piece::Open && a.token->is_group(Delimiter::Brace)) ||
                  (b.role == Piece::Close && b.token->is_group(Delimiter::Brace));
    if (braces) return a.role == Piece::Open && b.role == Piece::Close ? "" : " ";
    if (a.role == Piece::Open || b.role == Piece::Close) return "";
    if (is(b, ',') || is(b, ';') || is(b, '.') || is(b, '?') || is(a, '.') || is(a, '&')) return "";
    // `#[...]`, and `::` joining path segments.
    if (is(a, '#') && b.role == Piece::Open) return "";
    bool a_word = a.role == Piece::Token && a.token->is_ident() && !is_reserved_word(a.token->text);
    if (is(b, ':') && (a_word || !b.token->joint())) return "";
    if (is(a, ':') && i >= 2 && pieces_[i - 2].role == Piece::Token && pieces_[i - 2].token->is_punct(':') &&
        pieces_[i - 2].token->joint())
      return "";
    // Calls, macro calls and generic arguments.
    if (b.role == Piece::Open && !b.token->is_group(Delimiter::Brace) && (a_word || is(a, '!'))) return "";
    if (is(b, '!') && a_word) return "";
    bool opens_generics = a.role == Piece::Token && (a.token->is_ident("impl") || a.token->is_ident("for"));
    if (is(b, '<') && (a_word || opens_generics)) return "";
    if (is(a, '<') || is(b, '>')) return "";
    return " ";
  }

  std::vector<Piece> pieces_;
  std::vector<const fx::Token*> fn_bodies_;
};

bool blessing() {
  const char* bless = std::getenv("FAULTRIX_BLESS");
  return bless != nullptr && std::string(bless) == "1";
}

// The lines of a section as source text, for the lexer.
std::string source_of(const std::vector<std::string>& lines) {
  std::string source;
  for (const std::string& line : lines) source += line + '\n';
  return source;
}

}  // namespace

std::vector<std::string> rust_lines(const TokenStream& ts) {
  Layout layout(ts);
  const std::vector<Piece>& pieces = layout.pieces();
  std::vector<std::string> lines;
  std::string line;
  int depth = 0;
  // An attribute `#[...]` ends its line: for each group open here, whether
  // it is an attribute's brackets.
  std::vector<bool> attribute;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (i > 0) {
      const char* sep = layout.separator(i);
      bool closes_attribute = pieces[i - 1].role == Piece::Close && !attribute.empty() && attribute.back();
      if (pieces[i - 1].role == Piece::Close) attribute.pop_back();
      if (closes_attribute && p.role != Piece::Close) sep = "\n";
      if (p.role == Piece::Close && layout.block(p)) --depth;
      if (sep[0] == '\n') {
        lines.push_back(line);
        line.assign(static_cast<size_t>(4 * (depth > 0 ? depth : 0)), ' ');
      } else {
        line += sep;
      }
    }
    if (p.role == Piece::Token) {
      line += std::string_view(p.token->text);
    } else {
      line += delimiter_char(p.token->delimiter(), p.role == Piece::Open);
    }
    if (p.role == Piece::Open) {
      if (layout.block(p)) ++depth;
      attribute.push_back(p.token->is_group(Delimiter::Bracket) && i > 0 && is(pieces[i - 1], '#'));
    }
  }
  if (!pieces.empty()) lines.push_back(line);
  return lines;
}

std::string line_diff(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                      size_t first_line) {
  // common[i][j]: the longest common subsequence of expected[i..] and
  // actual[j..].
  size_t n = expected.size();
  size_t m = actual.size();
  std::vector<std::vector<uint32_t>> common(n + 1, std::vector<uint32_t>(m + 1, 0));
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      common[i][j] =
          expected[i] == actual[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  // The edit script: each line of either side once, in order.
  struct Edit {
    char mark;
    size_t expected_line;
    const std::string* text;
  };
  std::vector<Edit> edits;
  size_t i = 0;
  size_t j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && expected[i] == actual[j]) {
      edits.push_back(Edit{' ', i, &expected[i]});
      ++i;
      ++j;
    } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
      edits.push_back(Edit{'-', i, &expected[i]});
      ++i;
    } else {
      edits.push_back(Edit{'+', i, &actual[j]});
      ++j;
    }
  }
  constexpr size_t kContext = 2;
  // Each edit is shown when a change is within kContext edits of it.
  std::vector<bool> shown(edits.size(), false);
  for (size_t k = 0; k < edits.size(); ++k) {
    if (edits[k].mark == ' ') continue;
    size_t from = k >= kContext ? k - kContext : 0;
    for (size_t s = from; s < edits.size() && s <= k + kContext; ++s) shown[s] = true;
  }
  std::ostringstream out;
  for (size_t k = 0; k < edits.size(); ++k) {
    if (!shown[k]) continue;
    if (k == 0 || !shown[k - 1]) out << "@@ line " << first_line + edits[k].expected_line << " @@\n";
    out << edits[k].mark << ' ' << *edits[k].text << '\n';
  }
  return out.str();
}

Golden::Golden(std::string_view name)
    : Golden((std::filesystem::path(FX_CRATE_DIR) / "engine/tests/golden" / (std::string(name) + ".rs"))
                 .lexically_normal()
                 .string(),
             blessing()) {}

Golden::Golden(std::string path, bool bless) : path_(std::move(path)), bless_(bless) {
  std::ifstream in(path_);
  exists_ = in.is_open();
  std::string line;
  for (size_t number = 1; std::getline(in, line); ++number) {
    if (line.rfind(kCase, 0) == 0) {
      sections_.push_back(Section{line.substr(kCase.size()), number, {}});
    } else if (!sections_.empty()) {
      sections_.back().lines.push_back(line);
    }
  }
  for (Section& s : sections_) {
    while (!s.lines.empty() && s.lines.back().empty()) s.lines.pop_back();
  }
}

Golden::~Golden() {
  if (bless_) {
    std::ofstream out(path_);
    for (size_t i = 0; i < blessed_.size(); ++i) {
      if (i > 0) out << '\n';
      out << kCase << blessed_[i].title << '\n';
      for (const std::string& line : blessed_[i].lines) out << line << '\n';
    }
    if (!out) ADD_FAILURE() << "could not write " << path_;
    return;
  }
  // A test that stopped early leaves cases unasked: its failure says why.
  if (::testing::Test::HasFailure() || ::testing::Test::IsSkipped()) return;
  for (const Section& s : sections_) {
    if (!s.expected) {
      ADD_FAILURE() << path_ << ":" << s.line << ": case `" << s.title
                    << "` is expected by no case of the test (FAULTRIX_BLESS=1 removes it)";
    }
  }
}

void Golden::expect(std::string_view title, const TokenStream& actual) {
  if (title.find('\n') != std::string_view::npos) {
    ADD_FAILURE() << "a case title is one line: `" << title << "`";
    return;
  }
  for (const std::string& t : titles_) {
    if (t == title) {
      ADD_FAILURE() << "case `" << title << "` asked for twice in " << path_;
      return;
    }
  }
  titles_.emplace_back(title);
  std::vector<std::string> got = rust_lines(actual);
  if (bless_) {
    // What is written must read back as the same tokens (which view
    // `source`: it outlives them).
    std::string source = source_of(got);
    TokenStream again;
    LexError error;
    if (!lex(source, again, error, /*record_spans=*/false) || again.text() != actual.text()) {
      ADD_FAILURE() << "case `" << title << "`: the layout does not lex back to the generated tokens:\n"
                    << source << "generated: " << actual.text();
    }
    blessed_.push_back(Section{std::string(title), 0, got});
    return;
  }
  Section* section = nullptr;
  for (Section& s : sections_) {
    if (s.title == title) section = &s;
  }
  if (section == nullptr) {
    ADD_FAILURE() << (exists_ ? "no case `" + std::string(title) + "` in " : "no golden file ") << path_
                  << " (FAULTRIX_BLESS=1 writes it)";
    return;
  }
  section->expected = true;
  std::string source = source_of(section->lines);
  TokenStream expected;
  LexError error;
  if (!lex(source, expected, error, /*record_spans=*/false)) {
    ADD_FAILURE() << path_ << ":" << section->line << ": case `" << title
                  << "` does not lex: " << error.message;
    return;
  }
  if (expected.text() == actual.text()) return;
  // Both sides in the same layout, so that only what changed shows.
  std::string diff = line_diff(rust_lines(expected), got, section->line + 1);
  if (diff.empty()) {
    diff = "(the same lines; the tokens differ in spacing)\n- " + std::string(expected.text()) + "\n+ " +
           std::string(actual.text()) + "\n";
  }
  ADD_FAILURE() << path_ << ":" << section->line << ": case `" << title
                << "`: the generated code differs (- golden, + generated):\n"
                << diff;
}

}  // namespace fx::testing
