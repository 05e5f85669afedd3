// The statements written for a message, by the state of its record; the
// spans they carry; the formatting-trait paths.
#include "derive/expand.h"
#include "tests/support/golden.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

class DisplayEmitTest : public testing::EngineTest {
 protected:
  // A record as shorthand expansion leaves it: `message` is the (rewritten)
  // literal's source text, `args` the argument tokens.
  Display record(std::string_view message, std::string_view args = "") {
    Display d;
    const TokenStream& lit = lex(message);
    d.message_token = *lit.begin();
    if (!args.empty()) d.arg_tokens = lex(args);
    d.needs_formatting = !d.arg_tokens.empty();
    return d;
  }
  void bind(Display& d, std::string_view name, std::string_view value) {
    TokenStream ident;
    ident.ident(name);
    d.local_bindings.emplace_back(std::move(ident), lex(value));
    d.needs_formatting = true;
  }
};

// The expected statements are in golden/display_emit_forms.rs.
TEST_F(DisplayEmitTest, Forms) {
  testing::Golden golden("display_emit_forms");
  // No braces, no arguments: a plain write of the literal as written.
  Display plain = record("\"plain text\"");
  golden.expect("plain text", display_to_tokens(plain));

  // An escaped brace alone still goes through the macro, which unescapes it.
  Display escaped = record("\"a }} b\"");
  escaped.needs_formatting = true;
  golden.expect("escaped brace", display_to_tokens(escaped));

  // Arguments follow the literal directly, with their own comma.
  Display args = record("\"x\"", ", a.len(), b");
  golden.expect("arguments", display_to_tokens(args));

  // One binding is still a tuple on both sides.
  Display one = record("\"{__display_x}\"");
  bind(one, "__display_x", "x.as_display()");
  golden.expect("one binding", display_to_tokens(one));

  // Bindings in creation order, with the arguments kept behind the message.
  Display two = record("\"{__field_b:?} {__display0} {}\"", ", n");
  bind(two, "__field_b", "b");
  bind(two, "__display0", "_0.as_display()");
  golden.expect("two bindings and an argument", display_to_tokens(two));

  // Formatting self: the recursion warning comes first, then the write.
  Display self = record("\"{self}\"");
  self.needs_formatting = true;
  self.formats_self = true;
  golden.expect("formats self", display_to_tokens(self));

  // Appending adds to what the stream holds.
  TokenStream out;
  out.ident("before");
  display_to_tokens(plain, out);
  EXPECT_TOKENS(out, R"(before __formatter.write_str("plain text"))");
}

TEST_F(DisplayEmitTest, Spans) {
  Display d = record("\"{self} {__field_a}\"", ", x");
  bind(d, "__field_a", "a");
  d.formats_self = true;
  const Span message_span = d.message_token.span;
  const Span arg_comma_span = d.arg_tokens.begin()[0].span;
  const Span arg_span = d.arg_tokens.begin()[1].span;
  const Span value_span = d.local_bindings[0].second.begin()->span;
  TokenStream out = display_to_tokens(d);

  // The warning item is spanned at the message, groups included, so the
  // lint fires at the format string.
  const Token* t = out.begin();
  const Token* item_end = t;
  for (int trees = 0; trees < 6; ++trees) item_end = item_end->next();  // # [..] fn _fmt () {..}
  for (; t != item_end; ++t) {
    EXPECT_EQ(t->span, message_span) << t->text;
    if (t->is_group()) {
      EXPECT_EQ(t->span_open, message_span);
      EXPECT_EQ(t->span_close, message_span);
    }
  }
  // The rest is at the call site except what was interpolated.
  int literal = 0;
  for (; t != out.end(); ++t) {
    if (t->is_literal()) {
      ++literal;
      EXPECT_EQ(t->span, message_span);
    } else if (t->is_ident("x")) {
      EXPECT_EQ(t->span, arg_span);
    } else if (t->is_punct(',') && t->span == arg_comma_span) {
      // The arguments' own comma.
    } else if (t->is_ident("a")) {
      EXPECT_EQ(t->span, value_span);
    } else if (t->is_ident("__formatter")) {
      // Hygienic, so that a field of that name does not shadow it.
      EXPECT_EQ(ctx().entry(t->span).kind, Context::SpanEntry::Kind::MixedSite);
    } else {
      EXPECT_TRUE(t->span.is_call_site()) << t->text;
    }
  }
  EXPECT_EQ(literal, 1);
}

TEST_F(DisplayEmitTest, TraitPaths) {
  struct Case {
    Trait t;
    const char* path;
  };
  const Case cases[] = {
      {Trait::Debug, "::core::fmt::Debug"},       {Trait::Display, "::core::fmt::Display"},
      {Trait::Octal, "::core::fmt::Octal"},       {Trait::LowerHex, "::core::fmt::LowerHex"},
      {Trait::UpperHex, "::core::fmt::UpperHex"}, {Trait::Pointer, "::core::fmt::Pointer"},
      {Trait::Binary, "::core::fmt::Binary"},     {Trait::LowerExp, "::core::fmt::LowerExp"},
      {Trait::UpperExp, "::core::fmt::UpperExp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TokenStream path = trait_to_tokens(c.t);
    EXPECT_TOKENS(path, c.path);
    for (const Token& tok : path.entries()) EXPECT_TRUE(tok.span.is_call_site());
    TokenStream appended;
    appended.ident("T");
    appended.punct(':', Spacing::Alone);
    trait_to_tokens(c.t, appended);
    EXPECT_EQ(appended.text(), text_of(std::string("T: ") + c.path));
  }
}

}  // namespace
}  // namespace fx
