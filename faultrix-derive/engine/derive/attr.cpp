// Reading the helper attributes `error`, `source`, `backtrace` and `from` of
// one attribute list into an `Attrs`, and the crate root an item names with
// #[faultrix(crate = ...)]. A message's argument tokens are captured by
// token_expr.cpp.
//
// Recognition is the same on items, variants and fields; whether an
// attribute may stand where it was written is judged later by validation.
// Collection stops at the first problem.
#include "derive/attr.h"

#include "base/str.h"
#include "base/vec.h"
#include "derive/token_expr.h"
#include "syntax/parse.h"
#include "tokens/chars.h"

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
    if (!peek(c)) return Diagnostic::at(c.span(), expected_message);
    return c.next_token()->span;
  }
};

constexpr Keyword kTransparent{"transparent", "`transparent`", "expected `transparent`"};
constexpr Keyword kFmt{"fmt", "`fmt`", "expected `fmt`"};

// The edit distance between two short words, ignoring ASCII case: one
// insertion, deletion, substitution or swap of neighbours counts as one.
// Words longer than the table are as far as can be.
size_t edit_distance(Str a, Str b) {
  constexpr size_t kMax = 24;
  if (a.size() >= kMax || b.size() >= kMax) return kMax;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  size_t d[kMax + 1][kMax + 1];
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      size_t best = d[i - 1][j - 1] + cost;
      if (d[i - 1][j] + 1 < best) best = d[i - 1][j] + 1;
      if (d[i][j - 1] + 1 < best) best = d[i][j - 1] + 1;
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]) &&
          d[i - 2][j - 2] + 1 < best) {
        best = d[i - 2][j - 2] + 1;
      }
      d[i][j] = best;
    }
  }
  return d[a.size()][b.size()];
}

// "expected one of: ..." for a word that is not one of the forms, with the
// form it most likely misspells: within one edit, two for the longer word.
Diagnostic with_suggestion(const Diagnostic& error, const Cursor& c) {
  const Token* t = c.peek_token();
  if (t == nullptr || !t->is_ident()) return error;
  const Keyword* close = nullptr;
  for (const Keyword* k : {&kTransparent, &kFmt}) {
    size_t allowed = k->word.size() >= 6 ? 2 : 1;
    if (edit_distance(t->text, k->word) <= allowed) close = k;
  }
  if (close == nullptr) return error;
  String text(error.message());
  text += "; did you mean ";
  text += close->display;
  text += '?';
  return Diagnostic::between(error.start, error.end, move(text));
}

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
    FX_TRY_ASSIGN(args, parse_token_expr(c, false, display.arg_locals));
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
    return with_suggestion(la.error(), c);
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
    } else if (attr.path_is("faultrix") && attrs.faultrix == nullptr) {
      attrs.faultrix = &attr;
    }
  }
  return attrs;
}

namespace attr_detail {

constexpr Keyword kCrate{"crate", "`crate`", "expected `crate`"};

const char* const kMalformedRoot =
    "expected a path to the faultrix crate, like `::faultrix` or `my_crate::faultrix`, bare or in a string";

// `::` between the segments of a root, at `span`.
void root_separator(TokenStream& out, Span span) {
  out.punct(':', Spacing::Joint, span);
  out.punct(':', Spacing::Alone, span);
}

// Where a token of a root resolves: at the call site, like every path the
// derive writes, except `$crate`, whose own span is what names the crate of
// the macro that wrote it.
Span root_span(const Token& token) {
  if (token.is_ident("$crate")) return token.span;
  return resolved_at(token.span, Span::call_site());
}

// A root written as tokens: an optional leading `::`, then identifiers
// joined by `::`. Generic arguments have no place in it, and a keyword
// other than the path-starting `crate`, `self` and `super` cannot be a
// segment.
Result<TokenStream> parse_root_path(Cursor& c) {
  TokenStream out;
  if (c.peek_puncts("::")) {
    root_separator(out, root_span(*c.next_token()));
    c.next_token();
  }
  for (;;) {
    const Token* segment = c.peek_token();
    if (segment == nullptr || !segment->is_ident() || is_reserved_word(segment->text)) {
      return Diagnostic::at(c.span(), kMalformedRoot);
    }
    c.next_token();
    out.ident(segment->text, root_span(*segment));
    if (!c.peek_puncts("::")) return out;
    root_separator(out, root_span(*c.next_token()));
    c.next_token();
  }
}

bool is_space(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

// The length of the identifier at `pos` of `text` (`r#` prefix included),
// or 0 when none starts there.
size_t identifier_length(Str text, size_t pos) {
  size_t start = pos;
  if (text.substr(pos, 2) == "r#") pos += 2;
  size_t len = 0;
  if (pos >= text.size() || !is_id_start(utf8_decode(text, pos, len))) return 0;
  pos += len;
  while (pos < text.size() && is_id_continue(utf8_decode(text, pos, len))) pos += len;
  return pos - start;
}

// A root written in a string: the same path as text, each token at the
// literal. Spaces, tabs and line breaks may stand between the tokens.
Result<TokenStream> parse_root_string(const LitStr& lit) {
  Diagnostic malformed = Diagnostic::at(lit.token->span, kMalformedRoot);
  Span span = resolved_at(lit.token->span, Span::call_site());
  Str text = lit.value;
  size_t pos = 0;
  auto skip_space = [&] {
    while (pos < text.size() && is_space(text[pos])) ++pos;
  };
  TokenStream out;
  skip_space();
  if (text.substr(pos, 2) == "::") {
    root_separator(out, span);
    pos += 2;
  }
  for (;;) {
    skip_space();
    size_t len = identifier_length(text, pos);
    if (len == 0) return malformed;
    Str word = text.substr(pos, len);
    bool raw = has_raw_prefix(word);
    if (raw ? cannot_be_raw(strip_raw_prefix(word)) : is_reserved_word(word)) return malformed;
    out.ident(word, span);
    pos += len;
    skip_space();
    if (pos == text.size()) return out;
    if (text.substr(pos, 2) != "::") return malformed;
    root_separator(out, span);
    pos += 2;
  }
}

// The value after `crate =`: a string holding the path, or the path.
Result<TokenStream> parse_root_value(Cursor& c) {
  if (!c.peek_literal()) return parse_root_path(c);
  Cursor literal = c.fork();
  Result<LitStr> lit = parse_lit_str(literal);
  if (!lit.ok()) return Diagnostic::at(c.span(), kMalformedRoot);
  c = literal;
  return parse_root_string(lit.value());
}

// The `key = value` pairs of one #[faultrix(...)], separated by commas,
// into `root`; `crate` is the only key, and it may be given once per item.
Status parse_faultrix_attribute(Opt<TokenStream>& root, const tree::Attribute& attr) {
  switch (attr.style) {
    case tree::Attribute::Style::Path:
      return Diagnostic::over(attr.path, "expected attribute arguments in parentheses: #[faultrix(...)]");
    case tree::Attribute::Style::NameValue:
      return Diagnostic::at(attr.eq->span, "expected parentheses: #[faultrix(...)]");
    case tree::Attribute::Style::List: break;
  }
  Cursor c = Cursor::inside(attr.list);
  for (;;) {
    Lookahead la(c);
    if (!kCrate.peek(la)) {
      if (c.peek_any_ident())
        return Diagnostic::at(c.span(), "unknown key in #[faultrix(...)], expected `crate`");
      return la.error();
    }
    Cursor key = c.fork();
    FX_TRY(kCrate.parse(c));
    FX_TRY(c.expect_punct('='));
    FX_TRY_ASSIGN(value, parse_root_value(c));
    if (root) return Diagnostic::over(key.until(c), "duplicate `crate` key in #[faultrix(...)]");
    root = move(value);
    if (c.eof()) return {};
    FX_TRY(c.expect_punct(','));
    if (c.eof()) return {};
  }
}

}  // namespace attr_detail

Result<Opt<TokenStream>> crate_root_attribute(const Vec<tree::Attribute>& list) {
  Opt<TokenStream> root;
  for (const tree::Attribute& attr : list) {
    if (attr.path_is("faultrix")) FX_TRY(attr_detail::parse_faultrix_attribute(root, attr));
  }
  return root;
}

}  // namespace fx
