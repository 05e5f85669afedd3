// Shared helpers for engine unit tests: a fixture with a Context installed,
// lexing with byte-range spans, and comparisons of token streams and
// diagnostics.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/fail.h"
#include "derive/ast.h"
#include "syntax/diagnostic.h"
#include "syntax/tree.h"
#include "tests/support/text.h"
#include "tokens/context.h"
#include "tokens/token.h"

namespace fx::testing {

// One row of an error table: the input, the exact message (null where the
// wording belongs to another module and only the place matters) and the
// source text the diagnostic covers.
struct ErrorCase {
  const char* source;
  const char* message;
  const char* covered;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  // Lexes source with byte-range spans recorded (the most recent lexed
  // source is the one `covered` reads). Fails the test on a lex error.
  const TokenStream& lex(std::string_view source);
  // Lexes without recording spans (for expected output).
  TokenStream lex_plain(std::string_view source);

  // Parses a derive input from source lexed with spans. A parse error fails
  // the test and gives an empty item. The item lives as long as the
  // fixture, so models built over it stay valid.
  const tree::DeriveInput& parse(std::string_view source);
  // Parses and builds the model; a parse error fails the test, a model
  // error is returned for the test to judge.
  Result<Input> model(std::string_view source);
  // The same, failing the test on a model error too (an empty Input then).
  Input model_ok(std::string_view source);

  // Builds the model and keeps it in the fixture, so generated code can be
  // checked against its records; null (and a test failure) when it fails.
  const Input* kept_model(std::string_view source);
  const Input& last_model() const { return models_.back(); }

  // The method `fn name ... { ... }` wherever it stands in generated code
  // (empty when absent), and the nth token with this text outside groups'
  // own entries.
  static TokenStream method(const TokenStream& out, std::string_view name);
  // The first invocation `name! { ... }` in `out`, from `name` to its group
  // (the path before the name is left out); empty if there is none.
  static TokenStream macro_call(const TokenStream& out, std::string_view name);
  static const Token* find(const TokenStream& out, std::string_view text, size_t nth = 0);
  // The top-level items of generated code, in order: each from its outer
  // attributes to its body (a brace group) or its `;`.
  static std::vector<TokenStream> items(const TokenStream& out);

  // Runs `attempt` (source -> Result) on every row and checks that it fails
  // with the row's diagnostic.
  template <size_t N, class Attempt>
  void expect_errors(const ErrorCase (&cases)[N], Attempt attempt) {
    for (const ErrorCase& c : cases) {
      SCOPED_TRACE(c.source);
      auto result = attempt(c.source);
      if (result.ok()) {
        ADD_FAILURE() << "accepted";
        continue;
      }
      expect_error(result.error(), c);
    }
  }
  void expect_error(const Diagnostic& d, const ErrorCase& c) const;

  // The source text a diagnostic covers, start to end.
  std::string covered(const Diagnostic& d) const;
  // The source text a span covers.
  std::string covered(Span s) const;
  std::string covered(Span first, Span last) const;
  // Whether `s` is `location` resolved at the call site: where a user's
  // token is, with the name resolution of the derive's own code.
  bool resolved_at_call_site(Span s, Span location) const;
  // Whether `s` is `location` with the name resolution of `context`.
  bool resolved_at(Span s, Span location, Span context) const;

  // Text form of a stream, and of a lexed snippet, for EXPECT_EQ.
  static std::string text(const TokenStream& ts) { return std::string(ts.text()); }
  std::string text_of(std::string_view source) { return std::string(lex_plain(source).text()); }

  Context& ctx() { return *ctx_; }

 private:
  std::unique_ptr<Context> ctx_;
  std::unique_ptr<ContextScope> scope_;
  std::deque<std::string> sources_;
  std::deque<TokenStream> streams_;
  std::deque<tree::DeriveInput> items_;
  std::deque<Input> models_;
};

// EXPECT that `actual` has the same text form as the lexed `expected`.
#define EXPECT_TOKENS(actual, expected) EXPECT_EQ((actual).text(), this->text_of(expected))

}  // namespace fx::testing
