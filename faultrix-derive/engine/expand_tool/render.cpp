// Diagnostics and token text of the expansion tool (render.h).
#include "expand_tool/render.h"

#include <vector>

#include "syntax/parse.h"

namespace fx::expand_tool {

namespace render_detail {

// Lines of a multi-line range shown before and after the elision.
constexpr uint32_t kHeadLines = 3;
constexpr uint32_t kTailLines = 2;

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters of `text` (UTF-8 continuation bytes do not count).
uint32_t char_count(Str text) {
  uint32_t n = 0;
  for (char c : text) n += is_continuation(c) ? 0 : 1;
  return n;
}

struct Line {
  uint32_t begin = 0;  // byte offset of its first character
  uint32_t end = 0;    // byte offset of its line break (or of the end)
};

Line line_at(Str source, uint32_t offset) {
  Line l;
  l.begin = offset;
  while (l.begin > 0 && source[l.begin - 1] != '\n') --l.begin;
  l.end = offset;
  while (l.end < source.size() && source[l.end] != '\n') ++l.end;
  // A CR of a CRLF line break is not part of the line.
  if (l.end > l.begin && source[l.end - 1] == '\r') --l.end;
  return l;
}

Str line_text(Str source, Line l) { return source.substr(l.begin, l.end - l.begin); }

std::string number(uint32_t n) { return std::to_string(n); }

void gutter(std::string& out, size_t width, const std::string& label) {
  out.append(width - label.size(), ' ');
  out += label;
  out += " |";
}

}  // namespace render_detail

LineCol line_col(Str source, uint32_t offset) {
  LineCol lc;
  if (offset > source.size()) offset = static_cast<uint32_t>(source.size());
  uint32_t line_begin = 0;
  for (uint32_t i = 0; i < offset; ++i) {
    if (source[i] == '\n') {
      ++lc.line;
      line_begin = i + 1;
    }
  }
  lc.col = render_detail::char_count(source.substr(line_begin, offset - line_begin)) + 1;
  return lc;
}

std::string render_diagnostic(Str source, Str file, Str message, uint32_t begin, uint32_t end) {
  using namespace render_detail;
  if (begin > source.size()) begin = static_cast<uint32_t>(source.size());
  if (end < begin) end = begin;
  if (end > source.size()) end = static_cast<uint32_t>(source.size());
  // A range that ends at a line break ends on the line before.
  uint32_t last = end > begin ? end - 1 : begin;
  LineCol from = line_col(source, begin);
  LineCol to = line_col(source, last);
  size_t width = number(to.line).size();
  std::string pad(width, ' ');
  std::string out = "error: ";
  out.append(message.data(), message.size());
  out += "\n" + pad + "--> ";
  out.append(file.data(), file.size());
  out += ":" + number(from.line) + ":" + number(from.col) + "\n";
  gutter(out, width, "");
  out += "\n";
  Line first = line_at(source, begin);
  if (from.line == to.line) {
    gutter(out, width, number(from.line));
    Str text = line_text(source, first);
    if (!text.empty()) out += " " + std::string(text.data(), text.size());
    out += "\n";
    gutter(out, width, "");
    uint32_t carets = end > begin ? char_count(source.substr(begin, end - begin)) : 1;
    out += " " + std::string(from.col - 1, ' ') + std::string(carets == 0 ? 1 : carets, '^') + "\n\n";
    return out;
  }
  // Several lines: "/" opens the range when it starts at the first
  // non-blank character of its line, else an underline from the left edge
  // leads to a caret under its first character.
  Str first_text = line_text(source, first);
  uint32_t indent = 0;
  while (indent < first_text.size() && (first_text[indent] == ' ' || first_text[indent] == '\t')) ++indent;
  bool at_start = first.begin + indent >= begin;
  std::vector<Line> lines;
  for (uint32_t at = first.begin; at <= last;) {
    Line l = line_at(source, at);
    lines.push_back(l);
    uint32_t next = l.end;
    while (next < source.size() && source[next] != '\n') ++next;
    at = next + 1;
    if (next >= source.size()) break;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines.size() > kHeadLines + kTailLines + 1 && i == kHeadLines) {
      out += "...\n";
      i = lines.size() - kTailLines - 1;
      continue;
    }
    Str text = line_text(source, lines[i]);
    gutter(out, width, number(from.line + static_cast<uint32_t>(i)));
    out += i == 0 ? (at_start ? " / " : "   ") : " | ";
    out.append(text.data(), text.size());
    out += "\n";
    if (i == 0 && !at_start) {
      gutter(out, width, "");
      out += "  " + std::string(from.col, '_') + "^\n";
    }
  }
  gutter(out, width, "");
  out += " |" + std::string(to.col, '_') + "^\n\n";
  return out;
}

namespace render_detail {

struct Printer {
  std::string out;
  int indent = 0;
  // What the last token written was, for spacing decisions.
  const Token* prev = nullptr;
  bool line_start = true;

  void newline() {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += "\n";
    line_start = true;
    prev = nullptr;
  }

  void begin_token() {
    if (line_start) {
      out.append(static_cast<size_t>(indent) * 4, ' ');
      line_start = false;
    }
  }

  // Whether a space separates `prev` from `t`.
  bool space_before(const Token& t) const {
    if (prev == nullptr) return false;
    const Token& p = *prev;
    bool word = p.is_ident() && !is_reserved_word(p.text);
    if (p.is_punct() && p.joint() && t.is_punct()) return false;
    if (p.is_punct('\'') && t.is_ident()) return false;
    if (t.is_punct(',') || t.is_punct(';') || t.is_punct('?')) return false;
    if (t.is_punct('.') && !p.is_punct()) return false;
    if (p.is_punct('.') || p.is_punct('&') || p.is_punct('#') || p.is_punct('<')) return false;
    // The second `:` of a path separator, `::` after a path segment.
    if (p.is_punct(':') && !p.joint() && out.size() >= 2 && out[out.size() - 2] == ':') return false;
    if (t.is_punct(':') && t.joint()) return !word;
    // `name: Type`, `Vec<u8>`, `impl<T>`, `foo!(..)`, `f(x)`, `v[i]`.
    if (t.is_punct(':') || t.is_punct('>')) return false;
    if (p.is_ident() && t.is_punct('<')) return false;
    if (word && (t.is_punct('!') || t.is_group(Delimiter::Parenthesis) || t.is_group(Delimiter::Bracket)))
      return false;
    if (p.is_punct('!') && t.is_group()) return t.is_group(Delimiter::Brace);
    return true;
  }

  // Whether a brace group is laid out over several lines: when it holds
  // statements, match arms, attributes or blocks of its own.
  static bool is_block(const Token& group) {
    for (const Token* t = group.inner_begin(); t != group.inner_end(); t = t->next()) {
      if (t->is_punct(';') || t->is_punct('#') || t->is_group(Delimiter::Brace)) return true;
      if (t->is_punct('=') && t->joint() && t->next() != group.inner_end() && t->next()->is_punct('>'))
        return true;
    }
    return false;
  }

  void tokens(const Token* b, const Token* e, bool in_block) {
    for (const Token* t = b; t != e; t = t->next()) {
      bool attribute = t->is_group(Delimiter::Bracket) && prev != nullptr && prev->is_punct('#');
      token(*t);
      const Token* n = t->next();
      if (!in_block) continue;
      bool block_end = t->is_group(Delimiter::Brace) && is_block(*t) && n != e && !n->is_punct(',') &&
                       !n->is_punct(';') && !n->is_punct('.') && !n->is_punct('?');
      if (t->is_punct(';') || t->is_punct(',') || attribute || block_end) newline();
    }
  }

  void token(const Token& t) {
    begin_token();
    if (space_before(t) && !out.empty() && out.back() != ' ') out += ' ';
    if (!t.is_group()) {
      out.append(t.text.data(), t.text.size());
      prev = &t;
      return;
    }
    switch (t.delimiter()) {
      case Delimiter::None: tokens(t.inner_begin(), t.inner_end(), false); break;
      case Delimiter::Parenthesis:
      case Delimiter::Bracket: {
        bool paren = t.delimiter() == Delimiter::Parenthesis;
        out += paren ? '(' : '[';
        prev = nullptr;
        tokens(t.inner_begin(), t.inner_end(), false);
        out += paren ? ')' : ']';
        break;
      }
      case Delimiter::Brace:
        if (t.len == 0) {
          out += "{}";
          break;
        }
        if (!is_block(t)) {
          out += "{ ";
          prev = nullptr;
          tokens(t.inner_begin(), t.inner_end(), false);
          out += " }";
          break;
        }
        out += "{";
        ++indent;
        newline();
        tokens(t.inner_begin(), t.inner_end(), true);
        if (!line_start) newline();
        --indent;
        begin_token();
        out += "}";
        break;
    }
    prev = &t;
  }
};

}  // namespace render_detail

std::string pretty_tokens(const TokenStream& tokens) {
  render_detail::Printer p;
  const Token* e = tokens.end();
  for (const Token* t = tokens.begin(); t != e; t = t->next()) {
    bool attribute = t->is_group(Delimiter::Bracket) && p.prev != nullptr && p.prev->is_punct('#');
    p.token(*t);
    if (attribute) {
      p.newline();
    } else if (t->is_group(Delimiter::Brace) || t->is_punct(';')) {
      p.newline();
      if (t->next() != e) p.newline();
    }
  }
  if (!p.line_start) p.newline();
  return p.out;
}

}  // namespace fx::expand_tool
