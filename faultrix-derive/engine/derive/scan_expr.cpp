// Finds where one format argument's expression ends without parsing it.
//
// The scanner is a state machine over token trees. Each state is a constant
// list of rules (Input, Action), tried in order; the first rule whose input
// test matches at the cursor consumes what the test covers and performs its
// action. It checks only what it needs to find the end of the expression,
// so it accepts some sequences that are not expressions; a form with no
// rule fails with "unsupported expression" and the caller falls back to a
// coarser scan.
//
// A nesting depth counts `if`, `match`, `while` and `for ... in` headers
// whose body block has not been met yet: inside a header, a brace group
// after an operand is the header's body, not a struct literal.
//
// Invisible groups (undelimited groups from macro_rules! substitution) are
// taken as one opaque token tree: where an operand may stand, such a group
// is a whole operand (a substituted `$e:expr`, `$p:path`, `$l:literal`), so
// it matches the group tests and may begin an expression; one holding
// exactly one brace group also counts as a brace group (a `$b:block`). The
// token tests never look inside them, so the cursor always stops between
// whole trees.
#include "derive/scan_expr.h"

#include <cstddef>
#include <cstdint>

#include "base/opt.h"
#include "base/str.h"
#include "derive/unraw.h"
#include "syntax/parse.h"
#include "tokens/chars.h"

namespace fx::scan_expr_detail {

// The kind of test a rule makes at the cursor.
enum class InputKind : uint8_t {
  // The identifier with exactly this text (a raw identifier never matches).
  Keyword,
  // Punctuation spelling the text, every token but the last joint.
  Punct,
  AnyToken,
  BinaryOp,
  Brace,
  AnyGroup,
  // An identifier that is not a keyword (raw identifiers included).
  Identifier,
  Lifetime,
  // A literal, `true`, `false`, or `-` followed by a numeric literal.
  Literal,
  // A brace group while a header is open.
  NestedBrace,
  // An expression path; fails the scan when none parses.
  PathRequired,
  // `::<...>` when `::` follows; matches (consuming nothing) otherwise.
  TurbofishIfAny,
  // A type without `+` bounds; fails the scan when none parses.
  TypeRequired,
  // The next token can begin an expression; consumes nothing.
  ExprStart,
  Always,
  // End of the tokens, or a `,` next; consumes nothing.
  ArgumentEnd,
};

enum class State : uint8_t {
  Init,
  Postfix,
  Async,
  BreakLabel,
  Const,
  Continue,
  For,
  Pattern,
  Block,
  Closure,
  Return,
  Attr,
  Reference,
  Range,
  ClosureArgs,
  Labeled,
  Path,
  Cast,
  Dot,
  IfThen,
  BreakValue,
  Raw,
  ClosureRet,
  Method,
  IfElse,
  ClosureType,
};

enum class ActionKind : uint8_t { GoTo, EnterNested, LeaveNested, Finish };

struct Input {
  InputKind kind;
  Str text = {};
};

struct Action {
  ActionKind kind;
  State state = State::Init;
};

struct Rule {
  Input input;
  Action action;
};

constexpr Input keyword(Str text) { return Input{InputKind::Keyword, text}; }
constexpr Input punct(Str text) { return Input{InputKind::Punct, text}; }
constexpr Input kAnyToken{InputKind::AnyToken};
constexpr Input kBinaryOp{InputKind::BinaryOp};
constexpr Input kBrace{InputKind::Brace};
constexpr Input kAnyGroup{InputKind::AnyGroup};
constexpr Input kIdentifier{InputKind::Identifier};
constexpr Input kLifetime{InputKind::Lifetime};
constexpr Input kLiteral{InputKind::Literal};
constexpr Input kNestedBrace{InputKind::NestedBrace};
constexpr Input kPathRequired{InputKind::PathRequired};
constexpr Input kTurbofishIfAny{InputKind::TurbofishIfAny};
constexpr Input kTypeRequired{InputKind::TypeRequired};
constexpr Input kExprStart{InputKind::ExprStart};
constexpr Input kAlways{InputKind::Always};
constexpr Input kArgumentEnd{InputKind::ArgumentEnd};

constexpr Action go(State s) { return Action{ActionKind::GoTo, s}; }
constexpr Action kEnterNested{ActionKind::EnterNested};
constexpr Action kLeaveNested{ActionKind::LeaveNested};
constexpr Action kFinish{ActionKind::Finish};

using S = State;

// One rule a line: the tables read as the grammar they encode.
// clang-format off
// The start of an operand.
constexpr Rule kInit[] = {
    {kAnyGroup, go(S::Postfix)},
    {keyword("async"), go(S::Async)},
    {keyword("break"), go(S::BreakLabel)},
    {keyword("const"), go(S::Const)},
    {keyword("continue"), go(S::Continue)},
    {keyword("for"), go(S::For)},
    {keyword("if"), kEnterNested},
    {keyword("let"), go(S::Pattern)},
    {keyword("loop"), go(S::Block)},
    {keyword("match"), kEnterNested},
    {keyword("move"), go(S::Closure)},
    {keyword("return"), go(S::Return)},
    {keyword("static"), go(S::Closure)},
    {keyword("unsafe"), go(S::Block)},
    {keyword("while"), kEnterNested},
    {keyword("yield"), go(S::Return)},
    {keyword("_"), go(S::Postfix)},
    {punct("!"), go(S::Init)},
    {punct("#"), go(S::Attr)},
    {punct("&"), go(S::Reference)},
    {punct("*"), go(S::Init)},
    {punct("-"), go(S::Init)},
    {punct("..="), go(S::Init)},
    {punct(".."), go(S::Range)},
    {punct("|"), go(S::ClosureArgs)},
    {kLifetime, go(S::Labeled)},
    {kLiteral, go(S::Postfix)},
    {kPathRequired, go(S::Path)},
};

// After a complete operand: casts, ranges, field and method access, `?`,
// binary operators, assignment, calls and indexing, or the end.
constexpr Rule kPostfix[] = {
    {keyword("as"), go(S::Cast)},
    {punct("..="), go(S::Init)},
    {punct(".."), go(S::Range)},
    {punct("."), go(S::Dot)},
    {punct("?"), go(S::Postfix)},
    {kBinaryOp, go(S::Init)},
    {punct("="), go(S::Init)},
    {kNestedBrace, go(S::IfThen)},
    {kAnyGroup, go(S::Postfix)},
    {kArgumentEnd, kFinish},
};

// After `async`: `async move`, an async closure, or an async block.
constexpr Rule kAsync[] = {
    {keyword("move"), go(S::Async)},
    {punct("|"), go(S::ClosureArgs)},
    {kBrace, go(S::Postfix)},
};

// After `break`: an optional label, then an optional value.
constexpr Rule kBreakLabel[] = {
    {kLifetime, go(S::BreakValue)},
    {kAlways, go(S::BreakValue)},
};

// After `const`: a const closure or a const block.
constexpr Rule kConst[] = {
    {punct("|"), go(S::ClosureArgs)},
    {kBrace, go(S::Postfix)},
};

// After `continue`: an optional label.
constexpr Rule kContinue[] = {
    {kLifetime, go(S::Postfix)},
    {kAlways, go(S::Postfix)},
};

// After `for`: `for<...>` closure binders, or a loop's pattern.
constexpr Rule kFor[] = {
    {punct("<"), go(S::Closure)},
    {kAlways, go(S::Pattern)},
};

// The pattern of `let` (up to `=`) or of `for` (up to `in`, which opens the
// loop header).
constexpr Rule kPattern[] = {
    {kAnyGroup, go(S::Pattern)},
    {keyword("box"), go(S::Pattern)},
    {keyword("in"), kEnterNested},
    {keyword("mut"), go(S::Pattern)},
    {keyword("ref"), go(S::Pattern)},
    {keyword("_"), go(S::Pattern)},
    {punct("!"), go(S::Pattern)},
    {punct("&"), go(S::Pattern)},
    {punct("..="), go(S::Pattern)},
    {punct(".."), go(S::Pattern)},
    {punct("="), go(S::Init)},
    {punct("@"), go(S::Pattern)},
    {punct("|"), go(S::Pattern)},
    {kLiteral, go(S::Pattern)},
    {kPathRequired, go(S::Pattern)},
};

// The block after `loop`, `unsafe`, or a closure's return type.
constexpr Rule kBlock[] = {
    {kBrace, go(S::Postfix)},
};

// Closure prefixes: `move`, `async`, `static`, `for<'a, ...>`.
constexpr Rule kClosure[] = {
    {keyword("async"), go(S::Closure)},
    {keyword("move"), go(S::Closure)},
    {punct(","), go(S::Closure)},
    {punct(">"), go(S::Closure)},
    {punct("|"), go(S::ClosureArgs)},
    {kLifetime, go(S::Closure)},
};

// After `return` or `yield`: an optional value.
constexpr Rule kReturn[] = {
    {kExprStart, go(S::Init)},
    {kAlways, go(S::Postfix)},
};

// After an outer `#`: the attribute's bracket group.
constexpr Rule kAttr[] = {
    {kAnyGroup, go(S::Init)},
};

// After `&`: `&mut`, `&raw const`, `&raw mut`, or a plain borrow.
constexpr Rule kReference[] = {
    {keyword("mut"), go(S::Init)},
    {keyword("raw"), go(S::Raw)},
    {kAlways, go(S::Init)},
};

// After `..`: the end operand, if any.
constexpr Rule kRange[] = {
    {punct("..="), go(S::Init)},
    {punct(".."), go(S::Range)},
    {punct("."), go(S::Dot)},
    {kNestedBrace, go(S::IfThen)},
    {kArgumentEnd, kFinish},
    {kAlways, go(S::Init)},
};

// The closure parameters, up to the closing `|`.
constexpr Rule kClosureArgs[] = {
    {punct("|"), go(S::ClosureRet)},
    {kAnyToken, go(S::ClosureArgs)},
};

// After a leading lifetime: the label's `:` before a loop or block.
constexpr Rule kLabeled[] = {
    {punct(":"), go(S::Init)},
};

// After a path: a comparison, a macro call, a header's body, or postfix.
// "!=" comes before "!" so that `a != b` is no macro call.
constexpr Rule kPath[] = {
    {punct("!="), go(S::Init)},
    {punct("!"), go(S::Init)},
    {kNestedBrace, go(S::IfThen)},
    {kAlways, go(S::Postfix)},
};

// After `as`.
constexpr Rule kCast[] = {
    {kTypeRequired, go(S::Postfix)},
};

// After `.`: `.await`, a field or method name, or a tuple index.
constexpr Rule kDot[] = {
    {keyword("await"), go(S::Postfix)},
    {kIdentifier, go(S::Method)},
    {kLiteral, go(S::Postfix)},
};

// After a header's body block: `else` continues an `if`, anything else
// closes the header.
constexpr Rule kIfThen[] = {
    {keyword("else"), go(S::IfElse)},
    {kAlways, kLeaveNested},
};

// After `break` and its label: an optional value.
constexpr Rule kBreakValue[] = {
    {kNestedBrace, go(S::IfThen)},
    {kExprStart, go(S::Init)},
    {kAlways, go(S::Postfix)},
};

// After `&raw`: `const` or `mut` make a raw borrow; otherwise `raw` was a
// plain operand name.
constexpr Rule kRaw[] = {
    {keyword("const"), go(S::Init)},
    {keyword("mut"), go(S::Init)},
    {kAlways, go(S::Postfix)},
};

// After the closure parameters: an optional return type.
constexpr Rule kClosureRet[] = {
    {punct("->"), go(S::ClosureType)},
    {kAlways, go(S::Init)},
};

// After a field or method name: an optional turbofish.
constexpr Rule kMethod[] = {
    {kTurbofishIfAny, go(S::Postfix)},
};

// After `else`: `else if` reopens a condition, `else { }` closes the header.
constexpr Rule kIfElse[] = {
    {keyword("if"), go(S::Init)},
    {kBrace, kLeaveNested},
};

// A closure's return type, which requires a block body.
constexpr Rule kClosureType[] = {
    {kTypeRequired, go(S::Block)},
};

struct RuleList {
  const Rule* rules;
  size_t size;
  template <size_t N>
  constexpr RuleList(const Rule (&r)[N]) : rules(r), size(N) {}
};
// clang-format on

// The rules of a state. A switch rather than an array indexed by State, so
// that the compiler checks every state has its list.
constexpr RuleList rules_of(State state) {
  switch (state) {
    case S::Init: return kInit;
    case S::Postfix: return kPostfix;
    case S::Async: return kAsync;
    case S::BreakLabel: return kBreakLabel;
    case S::Const: return kConst;
    case S::Continue: return kContinue;
    case S::For: return kFor;
    case S::Pattern: return kPattern;
    case S::Block: return kBlock;
    case S::Closure: return kClosure;
    case S::Return: return kReturn;
    case S::Attr: return kAttr;
    case S::Reference: return kReference;
    case S::Range: return kRange;
    case S::ClosureArgs: return kClosureArgs;
    case S::Labeled: return kLabeled;
    case S::Path: return kPath;
    case S::Cast: return kCast;
    case S::Dot: return kDot;
    case S::IfThen: return kIfThen;
    case S::BreakValue: return kBreakValue;
    case S::Raw: return kRaw;
    case S::ClosureRet: return kClosureRet;
    case S::Method: return kMethod;
    case S::IfElse: return kIfElse;
    case S::ClosureType: return kClosureType;
  }
  return kInit;
}

// Binary operators, each before the shorter ones it starts with, so that
// `<<=` is not read as `<<` or `<`. Plain `=` is not one: assignment has its
// own rule after them.
constexpr Str kBinaryOps[] = {
    "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=", ">>=", "&&", "||", "<<", ">>",
    "==", "<=", "!=", ">=", "+",  "-",  "*",  "/",  "%",   "^",   "&",  "|",  "<",  ">",
};

// The tree at the cursor, or null at the end.
const Token* peek_tree(const Cursor& c) { return c.pos() != c.end() ? c.pos() : nullptr; }

// How many tokens spell `text` at the cursor (0 when they do not): one
// punctuation token per character, every one but the last joint.
size_t punct_len(const Cursor& c, Str text) {
  const Token* p = c.pos();
  for (size_t i = 0; i < text.size(); ++i, ++p) {
    if (p == c.end() || !p->is_punct(text[i])) return 0;
    if (i + 1 < text.size() && !p->joint()) return 0;
  }
  return text.size();
}

bool peek_punct(const Cursor& c, Str text) { return punct_len(c, text) != 0; }

void skip_tokens(Cursor& c, size_t n) {
  for (size_t i = 0; i < n; ++i) c.tree();
}

bool is_numeric_literal(const Token& t) {
  return t.is_literal() && !t.text.empty() && is_ascii_digit(t.text[0]);
}

// A lifetime arrives as `'` (joint) followed by its identifier. `p` is
// null at the end.
bool is_lifetime_at(const Token* p, const Token* end) {
  return p != nullptr && p->is_punct('\'') && p->joint() && p + 1 != end && p[1].is_ident();
}

// A brace group, or an invisible group whose only tree is a brace group.
bool is_brace(const Token* t) {
  if (t == nullptr || !t->is_group()) return false;
  if (t->is_group(Delimiter::Brace)) return true;
  if (!t->is_group(Delimiter::None) || t->len == 0) return false;
  const Token* inner = t->inner_begin();
  return inner->is_group(Delimiter::Brace) && inner->next() == t->inner_end();
}

// Whether the next token can begin an expression.
bool starts_expression(const Cursor& c) {
  const Token* t = peek_tree(c);
  if (t == nullptr) return false;
  if (t->is_ident()) return t->text != "as";
  if (t->is_group() || t->is_literal()) return true;
  if (!t->is_punct()) return false;
  switch (t->punct_char()) {
    case '!': return !peek_punct(c, "!=");
    case '-': return !peek_punct(c, "-=") && !peek_punct(c, "->");
    case '*': return !peek_punct(c, "*=");
    case '|': return !peek_punct(c, "|=");
    case '&': return !peek_punct(c, "&=");
    case '<': return !peek_punct(c, "<=") && !peek_punct(c, "<<=");
    case '.': return peek_punct(c, "..");
    case ':': return peek_punct(c, "::");
    case '\'': return is_lifetime_at(t, c.end());
    case '#': return true;
    default: return false;
  }
}

// A token test's answer when it does not match.
constexpr size_t kNoMatch = static_cast<size_t>(-1);
// The answer of the tests that parse what they cover (see `parse_input`).
constexpr size_t kParses = kNoMatch - 1;

// How many trees a test covers at the cursor when it matches (0 for the
// tests that consume nothing), else kNoMatch; kParses for the tests that
// parse.
size_t covered(const Input& input, const Cursor& c, uint32_t depth) {
  const Token* t = peek_tree(c);
  switch (input.kind) {
    case InputKind::Keyword: return t != nullptr && t->is_ident(input.text) ? 1 : kNoMatch;
    case InputKind::Punct: {
      size_t n = punct_len(c, input.text);
      return n != 0 ? n : kNoMatch;
    }
    case InputKind::AnyToken: return t != nullptr ? 1 : kNoMatch;
    case InputKind::BinaryOp:
      for (Str op : kBinaryOps) {
        if (size_t n = punct_len(c, op)) return n;
      }
      return kNoMatch;
    case InputKind::Brace: return is_brace(t) ? 1 : kNoMatch;
    case InputKind::AnyGroup: return t != nullptr && t->is_group() ? 1 : kNoMatch;
    case InputKind::Identifier: return t != nullptr && t->is_ident() && !is_keyword(t->text) ? 1 : kNoMatch;
    case InputKind::Lifetime: return is_lifetime_at(t, c.end()) ? 2 : kNoMatch;
    case InputKind::Literal:
      if (t == nullptr) return kNoMatch;
      if (t->is_literal() || t->is_ident("true") || t->is_ident("false")) return 1;
      return t->is_punct('-') && t + 1 != c.end() && is_numeric_literal(t[1]) ? 2 : kNoMatch;
    case InputKind::NestedBrace: return depth != 0 && is_brace(t) ? 1 : kNoMatch;
    case InputKind::ExprStart: return starts_expression(c) ? 0 : kNoMatch;
    case InputKind::Always: return 0;
    case InputKind::ArgumentEnd: return t == nullptr || t->is_punct(',') ? 0 : kNoMatch;
    case InputKind::PathRequired:
    case InputKind::TurbofishIfAny:
    case InputKind::TypeRequired: return kParses;
  }
  return kNoMatch;
}

// Consumes what a parsing test covers. These tests always match, but fail
// the scan where a required path or type does not parse.
Status parse_input(const Input& input, Cursor& c) {
  switch (input.kind) {
    case InputKind::PathRequired: FX_TRY(parse_expr_path(c)); break;
    case InputKind::TurbofishIfAny:
      // Nothing to parse without `::`.
      if (!peek_punct(c, "::")) break;
      skip_tokens(c, 2);
      FX_TRY(parse_angle_bracketed_args(c));
      break;
    case InputKind::TypeRequired: FX_TRY(parse_type(c, /*allow_plus=*/false)); break;
    // `covered` answers kParses for these three alone.
    default: break;
  }
  return {};
}

Status unsupported(const Cursor& c) { return Diagnostic::at(c.span(), "unsupported expression"); }

}  // namespace fx::scan_expr_detail

namespace fx {

Status scan_expr(Cursor& input) {
  using namespace scan_expr_detail;
  State state = State::Init;
  uint32_t depth = 0;
  for (;;) {
    const RuleList list = rules_of(state);
    const Rule* matched = nullptr;
    for (size_t i = 0; i < list.size && matched == nullptr; ++i) {
      const scan_expr_detail::Input& test = list.rules[i].input;
      size_t n = covered(test, input, depth);
      if (n == kNoMatch) continue;
      if (n == kParses) {
        FX_TRY(parse_input(test, input));
      } else {
        skip_tokens(input, n);
      }
      matched = &list.rules[i];
    }
    if (matched == nullptr) return unsupported(input);
    switch (matched->action.kind) {
      case ActionKind::GoTo: state = matched->action.state; break;
      case ActionKind::EnterNested:
        ++depth;
        state = State::Init;
        break;
      case ActionKind::LeaveNested:
        --depth;
        state = State::Postfix;
        break;
      case ActionKind::Finish:
        // The argument ended inside an `if`/`match`/`while`/`for` header.
        if (depth != 0) return unsupported(input);
        return {};
    }
  }
}

}  // namespace fx
