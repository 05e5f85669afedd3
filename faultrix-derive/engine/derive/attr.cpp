// Reading the helper attributes `error`, `source`, `backtrace` and `from` of
// one attribute list into an `Attrs`, and capturing the argument tokens of a
// message with their field shorthand rewritten.
//
// Recognition is the same on items, variants and fields; whether an
// attribute may stand where it was written is judged later by validation.
// Collection stops at the first problem.
#include "derive/attr.h"

#include "syntax/parse.h"
#include "tokens/context.h"
#include "tokens/literal.h"
#include "tokens/str.h"
#include "tokens/vec.h"

namespace fx {

namespace attr_detail {

// The two words that select a form of #[error(...)]. They are not keywords
// of the language, so they are matched as identifiers whose text is exactly
// the word: a raw `r#transparent` never selects the form.
struct Keyword {
  Str word;
  // How the word appears in "expected one of: ..." lists.
  Str display;
  Str expected_message;

  bool peek(const Cursor& c) const { return c.peek_ident(word); }
  bool peek(Lookahead& la) const { return la.peek_ident(word, display); }
  // Consumes the word and returns its span.
  Result<Span> parse(Cursor& c) const {
    if (!peek(c)) return Diagnostic::at(c.span(), String(expected_message));
    return c.next_token()->span;
  }
};

constexpr Keyword kTransparent{"transparent", "`transparent`", "expected `transparent`"};
constexpr Keyword kFmt{"fmt", "`fmt`", "expected `fmt`"};

// #[source] and #[backtrace] take no arguments. The error points at what
// follows the path: the opening delimiter of a list, or the `=`.
Status require_bare(const tree::Attribute& attr) {
  switch (attr.style) {
    case tree::Attribute::Style::Path: return {};
    case tree::Attribute::Style::List:
      return Diagnostic::at(attr.list->span_open, "unexpected token in attribute");
    case tree::Attribute::Style::NameValue:
      return Diagnostic::at(attr.eq->span, "unexpected token in attribute");
  }
  return {};
}

// The span a #[source] or #[from] record carries: `#` to `]` where the host
// can join spans, else the attribute's identifier, which still points the
// user at the right attribute.
Span attribute_span(const tree::Attribute& attr) {
  Span joined;
  if (try_join(attr.pound->span, attr.bracket->span, joined)) return joined;
  return attr.path.first_span();
}

Status parse_literal_form(Attrs& attrs, const tree::Attribute& attr, Cursor& c) {
  FX_TRY_ASSIGN(lit, parse_lit_str(c));
  Display display;
  display.attr = &attr;
  display.message_token = *lit.token;
  display.message_value = move(lit.value);

  // A lone trailing comma is not an argument: the message stays a plain
  // string.
  Cursor rest = c.fork();
  if (rest.peek_punct(',')) rest.next_token();
  if (rest.eof()) {
    c = rest;
  } else {
    // Arguments are parsed before the duplicate check, so an argument error
    // in a second message attribute is the one reported.
    FX_TRY_ASSIGN(args, parse_token_expr(c, false));
    display.arg_tokens = move(args);
  }
  display.needs_formatting = !display.arg_tokens.empty();

  if (attrs.display) return Diagnostic::over(attr.tokens(), "only one #[error(...)] attribute is allowed");
  attrs.display = move(display);
  return {};
}

Status parse_transparent_form(Attrs& attrs, const tree::Attribute& attr, Cursor& c) {
  FX_TRY_ASSIGN(span, kTransparent.parse(c));
  if (attrs.transparent) return Diagnostic::over(attr.tokens(), "duplicate #[error(transparent)] attribute");
  attrs.transparent = Transparent{&attr, span};
  return {};
}

Status parse_fmt_form(Attrs& attrs, const tree::Attribute& attr, Cursor& c) {
  FX_TRY(kFmt.parse(c));
  FX_TRY(c.expect_punct('='));
  FX_TRY_ASSIGN(path, parse_expr_path(c));
  if (attrs.fmt) return Diagnostic::over(attr.tokens(), "duplicate #[error(fmt = ...)] attribute");
  attrs.fmt = Fmt{&attr, path};
  return {};
}

}  // namespace attr_detail

// Parses the arguments of one #[error(...)] attribute into `attrs`. The
// three forms (message, transparent, fmt) are counted separately here; their
// combinations are judged by validation.
Status parse_error_attribute(Attrs& attrs, const tree::Attribute& attr) {
  using namespace attr_detail;
  switch (attr.style) {
    case tree::Attribute::Style::Path:
      return Diagnostic::over(attr.path, "expected attribute arguments in parentheses: #[error(...)]");
    case tree::Attribute::Style::NameValue:
      return Diagnostic::at(attr.eq->span, "expected parentheses: #[error(...)]");
    case tree::Attribute::Style::List: break;
  }
  // End of input is reported at the closing delimiter.
  Cursor c = Cursor::inside(attr.list);
  Lookahead la(c);
  if (la.peek_string_literal()) {
    FX_TRY(parse_literal_form(attrs, attr, c));
  } else if (kTransparent.peek(la)) {
    FX_TRY(parse_transparent_form(attrs, attr, c));
  } else if (kFmt.peek(la)) {
    FX_TRY(parse_fmt_form(attrs, attr, c));
  } else {
    return la.error();
  }
  return c.expect_end();
}

Result<Attrs> get(const Vec<tree::Attribute>& list) {
  using namespace attr_detail;
  Attrs attrs;
  for (const tree::Attribute& attr : list) {
    if (attr.path_is("error")) {
      FX_TRY(parse_error_attribute(attrs, attr));
    } else if (attr.path_is("source")) {
      FX_TRY(require_bare(attr));
      if (attrs.source) return Diagnostic::over(attr.tokens(), "duplicate #[source] attribute");
      attrs.source = Source{&attr, attribute_span(attr)};
    } else if (attr.path_is("backtrace")) {
      FX_TRY(require_bare(attr));
      if (attrs.backtrace != nullptr)
        return Diagnostic::over(attr.tokens(), "duplicate #[backtrace] attribute");
      attrs.backtrace = &attr;
    } else if (attr.path_is("from")) {
      // Only the bare form is ours; #[from(...)] and #[from = ...] are left
      // alone as if they belonged to someone else.
      if (attr.style != tree::Attribute::Style::Path) continue;
      if (attrs.from) return Diagnostic::over(attr.tokens(), "duplicate #[from] attribute");
      attrs.from = From{&attr, attribute_span(attr)};
    }
  }
  return attrs;
}

namespace attr_detail {

// Words after which an expression starts: `.x` there is field shorthand.
constexpr Str kExpressionKeywords[] = {
    "break", "continue", "if", "in", "match", "mut", "return", "while",
};
// Single punctuation characters after which an expression starts. Only the
// first character of a compound operator is looked at, so `+=`, `->`, `&&`
// and `..` count through their first character. `>` is listed but does not
// count where it closes a turbofish argument list.
constexpr Str kExpressionPuncts = "+&!^,/=><|%;*-";

bool starts_expression_after(const Token& t, bool closes_angle) {
  if (t.kind == TokenKind::Ident) {
    for (Str kw : kExpressionKeywords) {
      if (t.text == kw) return true;
    }
    return false;
  }
  if (t.kind != TokenKind::Punct) return false;
  char ch = t.punct_char();
  if (ch == '>' && closes_angle) return false;
  return kExpressionPuncts.find(ch) != Str::npos;
}

// Output of one nesting level, remembering where its last two top-level
// trees start so the arrow and path-separator tests can look back.
class Output {
 public:
  TokenStream& stream() { return out_; }
  void begin_tree() {
    second_last_ = last_;
    last_ = out_.entry_count();
  }
  // The last tree is `-` with joint spacing: the first half of `->`.
  bool follows_hyphen() const {
    const Token* t = at(last_);
    return t != nullptr && t->is_punct('-') && t->joint();
  }
  // The last two trees are `:` joint then `:`, a path separator.
  bool follows_path_sep() const {
    const Token* a = at(second_last_);
    const Token* b = at(last_);
    return a != nullptr && b != nullptr && a->is_punct(':') && a->joint() && b->is_punct(':');
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  const Token* at(size_t index) const { return index == kNone ? nullptr : &out_.entries()[index]; }

  TokenStream out_;
  size_t last_ = kNone;
  size_t second_last_ = kNone;
};

// The position `.N` names, read from the literal: an unsuffixed integer that
// fits in 32 bits.
Result<uint32_t> field_position(const Token& literal) { return parse_index_literal(literal); }

// `.N.M` reaches the lexer as `.` and the float literal `N.M`. Splits the
// literal into two positions, or reports that it does not split that way
// (an exponent, a suffix, more pieces), which is not an error.
bool split_nested_position(const Token& literal, uint32_t& first, uint32_t& second) {
  Str text = literal.text;
  size_t dot = text.find('.');
  if (dot == Str::npos) return false;
  Str a = text.substr(0, dot);
  Str b = text.substr(dot + 1);
  if (a.empty() || b.empty() || b.find('.') != Str::npos) return false;
  Token piece = literal;
  piece.text = a;
  Result<uint32_t> ra = field_position(piece);
  if (!ra.ok()) return false;
  piece.text = b;
  Result<uint32_t> rb = field_position(piece);
  if (!rb.ok()) return false;
  first = ra.value();
  second = rb.value();
  return true;
}

Str positional_local(uint32_t position) { return Context::current().intern("_" + to_string(position)); }

// One nesting level; groups recurse with a fresh state. `depth` bounds the
// recursion so deeply nested arguments end with a diagnostic rather than a
// stack overflow.
Result<TokenStream> parse_level(Cursor& input, bool at_expression_start, int depth) {
  Output output;
  TokenStream& out = output.stream();
  uint32_t angle_depth = 0;
  const Token* end = input.end();
  const Token* pos = input.pos();

  while (pos != end) {
    const Token& t = *pos;

    // A fragment substituted by a macro is one opaque unit.
    if (t.is_group(Delimiter::None)) {
      output.begin_tree();
      out.append_tree(&t);
      at_expression_start = false;
      pos = t.next();
      continue;
    }

    if (at_expression_start && t.is_punct('.')) {
      Cursor after(t.next(), end, input.end_span());
      const Token* n = after.peek_token();
      if (n != nullptr && n->is_ident() && !is_keyword(n->text)) {
        if (n == t.next()) {
          // `.name`: the field's local in place of both, at the name's
          // span (`gen`, which the 2024 edition reserves, becomes `r#gen`
          // as the local binding does).
          output.begin_tree();
          out.ident(IdentUnraw(*n).local_text(), n->span);
          at_expression_start = false;
          pos = n->next();
          continue;
        }
        // A name inside a macro fragment: drop the dot; the fragment is
        // written by the next round as one opaque unit.
        pos = t.next();
        at_expression_start = false;
        continue;
      }
      if (n != nullptr && integer_literal_parts(*n)) {
        FX_TRY_ASSIGN(position, field_position(*n));
        output.begin_tree();
        out.ident(positional_local(position), n->span);
        at_expression_start = false;
        pos = n + 1;
        continue;
      }
      uint32_t first = 0, second = 0;
      if (n != nullptr && is_float_literal(*n) && split_nested_position(*n, first, second)) {
        output.begin_tree();
        out.ident(positional_local(first), n->span);
        output.begin_tree();
        out.punct('.', Spacing::Alone, n->span);
        output.begin_tree();
        out.literal(integer_literal_text(second), n->span);
        at_expression_start = false;
        pos = n + 1;
        continue;
      }
      // Otherwise the dot is an ordinary token.
    }

    bool closes_angle = false;
    if (t.is_punct('<')) {
      // Generic arguments are tracked only where a turbofish opened them, so
      // that a `>` closing them is not taken for a comparison.
      if (angle_depth > 0) {
        ++angle_depth;
      } else if (output.follows_path_sep()) {
        angle_depth = 1;
      }
    } else if (angle_depth > 0 && t.is_punct('>')) {
      // The `>` of an arrow `->` closes nothing.
      if (!output.follows_hyphen()) {
        --angle_depth;
        closes_angle = true;
      }
    }

    at_expression_start = starts_expression_after(t, closes_angle);

    output.begin_tree();
    if (t.is_group()) {
      if (depth >= kMaxDepth) return Diagnostic::at(t.span, kTooDeepMessage);
      Cursor inner = Cursor::inside(&t);
      FX_TRY_ASSIGN(content, parse_level(inner, true, depth + 1));
      size_t index = out.entry_count();
      out.group(t.delimiter(), content, t.span);
      // Keep the delimiters' own spans as written.
      Token& rebuilt = out.mutable_entries()[index];
      rebuilt.span_open = t.span_open;
      rebuilt.span_close = t.span_close;
    } else {
      out.append_tree(&t);
    }
    pos = t.next();
  }

  input = Cursor(end, end, input.end_span());
  return move(out);
}

}  // namespace attr_detail

Result<TokenStream> parse_token_expr(Cursor& input, bool starts_expression) {
  return attr_detail::parse_level(input, starts_expression, 0);
}

}  // namespace fx
