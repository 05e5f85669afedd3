// The argument tokens of a message, `#[error("...", args...)]`, with the
// field shorthand rewritten: `.name`, `.0` and `.0.1` at the start of an
// expression become the locals the field patterns bind (`name`, `_0`,
// `_0.1`). Anything else is copied as written.
#include "derive/token_expr.h"

#include "base/str.h"
#include "base/vec.h"
#include "derive/ast.h"
#include "derive/field_local.h"
#include "derive/unraw.h"
#include "syntax/parse.h"
#include "tokens/context.h"
#include "tokens/literal.h"

namespace fx {

namespace token_expr_detail {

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

// Output of one nesting level: the rewritten argument, which every level
// writes to in order (a group's entry, then its contents as its level
// writes them), remembering where the level's last two trees start so the
// arrow and path-separator tests can look back.
class Output {
 public:
  explicit Output(TokenStream& out) : out_(&out) {}
  TokenStream& stream() { return *out_; }
  void begin_tree() {
    second_last_ = last_;
    last_ = out_->entry_count();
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
  const Token* at(size_t index) const { return index == kNone ? nullptr : &out_->entries()[index]; }

  TokenStream* out_;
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

// The local that holds the tuple field at `position`, as the field
// patterns bind it.
Str positional_local(uint32_t position) { return Context::current().intern(positional_local_name(position)); }

// One nesting level in progress: the argument itself, or the contents of
// a group, which start with a fresh state.
struct Level {
  Output output;
  uint32_t angle_depth = 0;
  bool at_expression_start = false;
  const Token* pos = nullptr;
  const Token* end = nullptr;
  Span end_span;
  // The entry of the group whose contents this is, in the output (unused
  // for the argument itself).
  size_t group = 0;
};

// Rewrites the argument level by level on an explicit stack, so nesting
// costs arena, not stack. Every level writes into the one output stream, a
// group's contents right after its entry, so no level's output is copied
// into its parent's: time and memory stay linear in the argument however
// deep it nests. A token more than kMaxDepth groups deep ends the rewrite
// with a diagnostic at that token.
Result<TokenStream> parse_levels(Cursor& input, bool at_expression_start, Vec<ShorthandLocal>& locals) {
  TokenStream result;
  Vec<Level> levels;
  levels.push_back(
      Level{Output(result), 0, at_expression_start, input.pos(), input.end(), input.end_span(), 0});

  for (;;) {
    Level& level = levels.back();
    if (level.pos == level.end) {
      if (levels.size() == 1) break;
      result.close_group(level.group);
      levels.pop_back();
      continue;
    }
    Output& output = level.output;
    TokenStream& out = output.stream();
    const Token* end = level.end;
    const Token& t = *level.pos;

    // A fragment substituted by a macro is one opaque unit.
    if (t.is_group(Delimiter::None)) {
      output.begin_tree();
      out.append_tree(&t);
      level.at_expression_start = false;
      level.pos = t.next();
      continue;
    }

    if (level.at_expression_start && t.is_punct('.')) {
      Cursor after(t.next(), end, level.end_span);
      const Token* n = after.peek_token();
      if (n != nullptr && n->is_ident() && (!is_keyword(n->text) || is_later_edition_keyword(n->text))) {
        if (n == t.next()) {
          // `.name`: the field's local in place of both, at the name's
          // span (`gen`, which the 2024 edition reserves, becomes `r#gen`
          // as the local binding does).
          output.begin_tree();
          locals.push_back({static_cast<uint32_t>(out.entry_count()), MemberUnraw::named(IdentUnraw(*n))});
          out.ident(IdentUnraw(*n).local_text(), n->span);
          level.at_expression_start = false;
          level.pos = n->next();
          continue;
        }
        // A name inside a macro fragment: the dot is dropped and the
        // fragment written as one opaque unit, the name in it being the
        // local.
        const Token* fragment = t.next();
        output.begin_tree();
        locals.push_back({static_cast<uint32_t>(out.entry_count() + static_cast<size_t>(n - fragment)),
                          MemberUnraw::named(IdentUnraw(*n))});
        out.append_tree(fragment);
        level.pos = fragment->next();
        level.at_expression_start = false;
        continue;
      }
      if (n != nullptr && integer_literal_parts(*n)) {
        FX_TRY_ASSIGN(position, field_position(*n));
        output.begin_tree();
        locals.push_back({static_cast<uint32_t>(out.entry_count()), MemberUnraw::unnamed(position)});
        out.ident(positional_local(position), n->span);
        level.at_expression_start = false;
        level.pos = n + 1;
        continue;
      }
      uint32_t first = 0, second = 0;
      if (n != nullptr && is_float_literal(*n) && split_nested_position(*n, first, second)) {
        output.begin_tree();
        locals.push_back({static_cast<uint32_t>(out.entry_count()), MemberUnraw::unnamed(first)});
        out.ident(positional_local(first), n->span);
        output.begin_tree();
        out.punct('.', Spacing::Alone, n->span);
        output.begin_tree();
        out.literal(integer_literal_text(second), n->span);
        level.at_expression_start = false;
        level.pos = n + 1;
        continue;
      }
      // Otherwise the dot is an ordinary token.
    }

    bool closes_angle = false;
    if (t.is_punct('<')) {
      // Generic arguments are tracked only where a turbofish opened them, so
      // that a `>` closing them is not taken for a comparison.
      if (level.angle_depth > 0) {
        ++level.angle_depth;
      } else if (output.follows_path_sep()) {
        level.angle_depth = 1;
      }
    } else if (level.angle_depth > 0 && t.is_punct('>')) {
      // The `>` of an arrow `->` closes nothing.
      if (!output.follows_hyphen()) {
        --level.angle_depth;
        closes_angle = true;
      }
    }

    level.at_expression_start = starts_expression_after(t, closes_angle);

    output.begin_tree();
    level.pos = t.next();
    if (t.is_group()) {
      // The group's contents are one level deeper than this level.
      if (levels.size() > static_cast<size_t>(kMaxDepth) && t.len != 0) {
        return Diagnostic::at(t.inner_begin()->span, kTooDeepMessage);
      }
      size_t group = out.open_group(t.delimiter(), t.span);
      // Keep the delimiters' own spans as written.
      Token& opened = out.mutable_entries()[group];
      opened.span_open = t.span_open;
      opened.span_close = t.span_close;
      levels.push_back(Level{Output(result), 0, true, t.inner_begin(), t.inner_end(), t.span_close, group});
    } else {
      out.append_tree(&t);
    }
  }

  input = Cursor(input.end(), input.end(), input.end_span());
  return move(result);
}

}  // namespace token_expr_detail

Result<TokenStream> parse_token_expr(Cursor& input, bool starts_expression, Vec<ShorthandLocal>& locals) {
  return token_expr_detail::parse_levels(input, starts_expression, locals);
}

void resolve_shorthand_locals(TokenStream& tokens, const Vec<ShorthandLocal>& locals,
                              const Vec<Field>& fields) {
  for (const ShorthandLocal& local : locals) {
    for (const Field& field : fields) {
      if (field.member != local.member) continue;
      Token& t = tokens.mutable_entries()[local.entry];
      TokenStream written;
      field_local(field, t.span, written);
      const Token& w = written.entries().front();
      t.text = w.text;
      t.span = w.span;
      break;
    }
  }
}

}  // namespace fx
