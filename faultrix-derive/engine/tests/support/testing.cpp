// The engine test fixture: a fresh Context per test, lexing that keeps its
// sources alive, and the text a diagnostic covers.
#include "tests/support/testing.h"

#include "host/lexer.h"
#include "syntax/parse.h"

namespace fx::testing {

// Gives each engine test its own Context, installed before the body runs because lexing needs it.
// Text flows from lex through parse to model, with sources, streams and parsed items stored in the
// fixture so that later stages can refer to earlier ones. Failures on the way are recorded without
// stopping the test, and a placeholder is returned. The remaining helpers cut pieces out of
// generated streams and turn spans back into source text through the same Context.
EngineTest::EngineTest()
    : ctx_(std::make_unique<Context>(/*host_spans=*/0, /*can_join=*/false)),
      scope_(std::make_unique<ContextScope>(*ctx_)) {}

EngineTest::~EngineTest() {
  // Uninstall before the context goes away.
  scope_.reset();
  ctx_.reset();
}

const TokenStream& EngineTest::lex(std::string_view source) {
  // A deque never moves its elements, so the views into the stored source
  // and the returned stream reference stay valid for the whole test.
  const std::string& kept = sources_.emplace_back(source);
  TokenStream& out = streams_.emplace_back();
  LexError error;
  if (!fx::lex(kept, out, error, /*record_spans=*/true)) {
    ADD_FAILURE() << "lex error at byte " << error.offset << ": " << error.message << "\n  in: " << kept;
  }
  return out;
}

// The stream is returned by value, yet its tokens view the source kept in the fixture, so it must
// not outlive the test.
TokenStream EngineTest::lex_plain(std::string_view source) {
  const std::string& kept = sources_.emplace_back(source);
  TokenStream out;
  LexError error;
  if (!fx::lex(kept, out, error, /*record_spans=*/false)) {
    ADD_FAILURE() << "lex error at byte " << error.offset << ": " << error.message << "\n  in: " << kept;
  }
  return out;
}

const tree::DeriveInput& EngineTest::parse(std::string_view source) {
  Result<tree::DeriveInput> parsed = parse_derive_input(lex(source));
  if (!parsed.ok()) {
    ADD_FAILURE() << "parse failed: " << parsed.error().message() << "\n  in: " << source;
    // A default item keeps the returned reference valid after the failure is recorded, so callers
    // need no check.
    return items_.emplace_back();
  }
  return items_.emplace_back(std::move(parsed.value()));
}

Result<Input> EngineTest::model(std::string_view source) { return Input::from_parsed(parse(source)); }

Input EngineTest::model_ok(std::string_view source) {
  Result<Input> built = model(source);
  if (!built.ok()) {
    ADD_FAILURE() << "model failed: " << built.error().message() << "\n  in: " << source;
    return Input{};
  }
  return std::move(built.value());
}

// Unlike model_ok, this stores the model in the fixture and returns null on failure, so the caller
// must test the pointer.
const Input* EngineTest::kept_model(std::string_view source) {
  Result<Input> built = model(source);
  if (!built.ok()) {
    ADD_FAILURE() << "model failed: " << built.error().message() << "\n  in: " << source;
    return nullptr;
  }
  return &models_.emplace_back(std::move(built.value()));
}

TokenStream EngineTest::method(const TokenStream& out, std::string_view name) {
  TokenStream found;
  // Stepping with ++t enters groups, so a fn inside an impl body is found; the bound keeps t[1] in
  // range.
  for (const Token* t = out.begin(); t + 1 < out.end(); ++t) {
    if (!t->is_ident("fn") || !t[1].is_ident(name)) continue;
    // Here next() steps over a whole group, so parameters are copied as one tree and the first
    // brace group at this level, the body, ends the copy.
    for (const Token* p = t; p != out.end(); p = p->next()) {
      found.append_tree(p);
      if (p->is_group(Delimiter::Brace)) return found;
    }
  }
  return found;
}

TokenStream EngineTest::macro_call(const TokenStream& out, std::string_view name) {
  TokenStream found;
  for (const Token* t = out.begin(); t + 2 < out.end(); ++t) {
    if (!t->is_ident(name) || !t[1].is_punct('!') || !t[2].is_group()) continue;
    found.append_tree(t);
    found.append_tree(t + 1);
    found.append_tree(t + 2);
    return found;
  }
  return found;
}

const Token* EngineTest::find(const TokenStream& out, std::string_view text, size_t nth) {
  for (const Token* t = out.begin(); t != out.end(); ++t) {
    // The && chain lowers nth on a text match alone: with nth 1, the first match turns it to 0 and
    // the second is returned.
    if (!t->is_group() && t->text == text && nth-- == 0) return t;
  }
  return nullptr;
}

std::vector<TokenStream> EngineTest::items(const TokenStream& out) {
  std::vector<TokenStream> found;
  TokenStream item;
  // Moving by whole trees hides a `;` inside braces: `struct A; impl B { x; }` gives two items.
  for (const Token* t = out.begin(); t != out.end(); t = t->next()) {
    item.append_tree(t);
    if (t->is_group(Delimiter::Brace) || t->is_punct(';')) {
      found.push_back(std::move(item));
      item = TokenStream();
    }
  }
  // Tokens after the last terminator still form an item, so none are dropped.
  if (!item.empty()) found.push_back(std::move(item));
  return found;
}

std::string EngineTest::covered(const Diagnostic& d) const { return covered(d.start, d.end); }

void EngineTest::expect_error(const Diagnostic& d, const ErrorCase& c) const {
  // A null message means the case checks just the covered text.
  if (c.message != nullptr) {
    EXPECT_EQ(d.message(), c.message);
  }
  EXPECT_EQ(covered(d), c.covered);
}

std::string EngineTest::covered(Span s) const { return covered(s, s); }

std::string EngineTest::covered(Span first, Span last) const {
  return std::string(ctx_->source_text(first, last));
}

bool EngineTest::resolved_at_call_site(Span s, Span location) const {
  return resolved_at(s, location, Span::call_site());
}

bool EngineTest::resolved_at(Span s, Span location, Span context) const {
  const Context::SpanEntry& e = ctx_->entry(s);
  // True only for an entry of kind Resolved whose two ids match; a span equal to `location` itself
  // does not pass on that ground.
  return e.kind == Context::SpanEntry::Kind::Resolved && e.a == location.id && e.b == context.id;
}

}  // namespace fx::testing
