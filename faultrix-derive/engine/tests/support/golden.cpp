// Golden files of generated code (golden.h).
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "derive/unraw.h"
#include "syntax/parse.h"
#include "tests/support/text.h"
#include "tokens/lexer.h"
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

// A brace group that holds statements, items or match arms (a `;`, a
// nested brace group or a `=>` among its trees) takes lines of its own;
// other braces (struct expressions and patterns) stay on the line.
bool block(const Piece& p) {
  if (p.role == Piece::Token || !p.token->is_group(Delimiter::Brace)) return false;
  for (const fx::Token* t = p.token->inner_begin(); t != p.token->inner_end(); t = t->next()) {
    if (t->is_punct(';') || t->is_group(Delimiter::Brace)) return true;
  }
  return holds_arms(p.token);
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

// What reads best between two neighbouring pieces: "" or " ", or "\n"
// for a line break.
const char* layout(const std::vector<Piece>& pieces, size_t i) {
  const Piece& a = pieces[i - 1];
  const Piece& b = pieces[i];
  if (a.role == Piece::Open && block(a)) return b.role == Piece::Close ? "" : "\n";
  if (b.role == Piece::Close && block(b)) return a.role == Piece::Open ? "" : "\n";
  bool b_item =
      is(b, '#') || (b.role == Piece::Token && b.token->is_ident() && is_reserved_word(b.token->text));
  if (a.role == Piece::Close && a.token->is_group(Delimiter::Brace)) {
    if (b.role == Piece::Token && b.token->is_ident("else")) return " ";
    if (block(a) ? !(is(b, ',') || is(b, ';') || is(b, '.') || is(b, '?') || b.role == Piece::Close) : b_item)
      return "\n";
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
  if (is(a, ':') && i >= 2 && pieces[i - 2].role == Piece::Token && pieces[i - 2].token->is_punct(':') &&
      pieces[i - 2].token->joint())
    return "";
  // Calls, macro calls and generic arguments.
  if (b.role == Piece::Open && !b.token->is_group(Delimiter::Brace) && (a_word || is(a, '!'))) return "";
  if (is(b, '!') && a_word) return "";
  if (is(b, '<') && a_word) return "";
  if (is(a, '<') || is(b, '>')) return "";
  return " ";
}

// The layout, where it keeps the tokens' spacing: a joint punct touches
// the punct after it (and a quote its lifetime's name), an alone punct is
// kept apart from a punct after it.
const char* separator(const std::vector<Piece>& pieces, size_t i) {
  const Piece& a = pieces[i - 1];
  const Piece& b = pieces[i];
  bool a_punct = a.role == Piece::Token && a.token->is_punct();
  bool b_punct = b.role == Piece::Token && b.token->is_punct();
  if (a_punct && a.token->joint() && b.role == Piece::Token && (b_punct || b.token->is_ident())) return "";
  const char* sep = layout(pieces, i);
  return a_punct && b_punct && sep[0] == '\0' ? " " : sep;
}

}  // namespace

std::vector<std::string> rust_lines(const TokenStream& ts) {
  std::vector<Piece> pieces;
  // The visible groups open at the walk's position, innermost last.
  std::vector<const fx::Token*> open;
  auto parent = [&] { return open.empty() ? nullptr : open.back(); };
  walk_entries(
      ts.begin(), ts.end(),
      [&](const fx::Token& t) {
        if (t.is_group() && t.delimiter() == Delimiter::None) return;
        pieces.push_back(Piece{t.is_group() ? Piece::Open : Piece::Token, &t, parent()});
        if (t.is_group()) open.push_back(&t);
      },
      [&](const fx::Token& g) {
        if (g.delimiter() == Delimiter::None) return;
        open.pop_back();
        pieces.push_back(Piece{Piece::Close, &g, parent()});
      });
  std::vector<std::string> lines;
  std::string line;
  int depth = 0;
  // An attribute `#[...]` ends its line: for each group open here, whether
  // it is an attribute's brackets.
  std::vector<bool> attribute;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (i > 0) {
      const char* sep = separator(pieces, i);
      bool closes_attribute = pieces[i - 1].role == Piece::Close && !attribute.empty() && attribute.back();
      if (pieces[i - 1].role == Piece::Close) attribute.pop_back();
      if (closes_attribute && p.role != Piece::Close) sep = "\n";
      if (p.role == Piece::Close && block(p)) --depth;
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
      if (block(p)) ++depth;
      attribute.push_back(p.token->is_group(Delimiter::Bracket) && i > 0 && is(pieces[i - 1], '#'));
    }
  }
  if (!pieces.empty()) lines.push_back(line);
  return lines;
}

Golden::Golden(std::string name) : path_(std::string(FX_CRATE_DIR) + "/engine/tests/golden/" + name + ".rs") {
  const char* bless = std::getenv("FAULTRIX_BLESS");
  bless_ = bless != nullptr && std::string(bless) == "1";
  std::ifstream in(path_);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(kCase, 0) == 0) {
      sections_.push_back(Section{line.substr(kCase.size()), {}});
    } else if (!sections_.empty()) {
      sections_.back().lines.push_back(line);
    }
  }
  for (Section& s : sections_) {
    while (!s.lines.empty() && s.lines.back().empty()) s.lines.pop_back();
  }
}

Golden::~Golden() {
  if (!bless_) return;
  std::ofstream out(path_);
  for (size_t i = 0; i < blessed_.size(); ++i) {
    if (i > 0) out << '\n';
    out << kCase << blessed_[i].title << '\n';
    for (const std::string& line : blessed_[i].lines) out << line << '\n';
  }
}

void Golden::expect(std::string_view title, const TokenStream& actual) {
  std::vector<std::string> got = rust_lines(actual);
  if (bless_) {
    blessed_.push_back(Section{std::string(title), got});
    return;
  }
  const Section* section = nullptr;
  for (const Section& s : sections_) {
    if (s.title == title) section = &s;
  }
  if (section == nullptr) {
    ADD_FAILURE() << "no case `" << title << "` in " << path_ << " (FAULTRIX_BLESS=1 writes it)";
    return;
  }
  std::string expected_source;
  for (const std::string& line : section->lines) expected_source += line + '\n';
  TokenStream expected;
  LexError error;
  if (!lex(expected_source, expected, error, /*record_spans=*/false)) {
    ADD_FAILURE() << path_ << ", case `" << title << "` does not lex: " << error.message;
    return;
  }
  if (expected.text() == actual.text()) return;
  // The first line that differs, and both layouts whole.
  size_t at = 0;
  while (at < got.size() && at < section->lines.size() && got[at] == section->lines[at]) ++at;
  std::ostringstream diff;
  diff << path_ << ", case `" << title << "`: generated code differs from line " << at + 1 << "\n";
  for (size_t i = 0; i < section->lines.size() || i < got.size(); ++i) {
    bool same = i < got.size() && i < section->lines.size() && got[i] == section->lines[i];
    if (same) {
      diff << "  " << got[i] << "\n";
      continue;
    }
    if (i < section->lines.size()) diff << "- " << section->lines[i] << "\n";
    if (i < got.size()) diff << "+ " << got[i] << "\n";
  }
  ADD_FAILURE() << diff.str();
}

}  // namespace fx::testing
