// The host side of the wire format: what it writes, the engine reads back
// token for token, and what the engine writes (records, recipes, text
// records) comes back as the tokens the proc-macro would build; a buffer the
// host cannot read is refused with a reason, never read out of bounds.
#include "host/host_wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/entry.h"
#include "host/lexer.h"
#include "tests/support/text.h"
#include "tokens/context.h"

namespace fx::host {
namespace {

struct Decoded {
  bool ok = false;
  std::string error;
  TokenStream tokens;
};

// Runs `derive` behind the engine's guarded entry on `input`, then decodes
// its output against the input's spans.
Decoded round_trip(const TokenStream& input, bridge::DeriveFn derive) {
  InputWriter writer;
  writer.stream(input);
  std::vector<uint8_t> bytes = writer.bytes();
  uint8_t* out = nullptr;
  size_t len = 0;
  Decoded d;
  int32_t status = bridge::expand_guarded(bytes.data(), bytes.size(), &out, &len, derive);
  OutputBuffer buffer;
  if (status != bridge::kOk) {
    d.error = std::string(reinterpret_cast<const char*>(out), len);
  } else if (read_output(out, len, buffer, d.error)) {
    std::vector<Span> spans = writer.spans();
    d.ok = output_tokens(buffer, spans, d.tokens, d.error);
  }
  faultrix_engine_free(out, len);
  return d;
}

// Each token's text, spacing and span, in entry order.
std::vector<std::string> shape(const TokenStream& ts) {
  std::vector<std::string> out;
  for (const Token& t : ts.entries()) {
    out.push_back(std::string(t.text) + "/" + std::to_string(t.flag) + "/" + std::to_string(t.len) + "@" +
                  std::to_string(t.span.id) + "," + std::to_string(t.span_open.id) + "," +
                  std::to_string(t.span_close.id));
  }
  return out;
}

TEST(HostWireTest, InputComesBackWithItsOwnSpans) {
  Context ctx;
  ContextScope scope(ctx);
  TokenStream input = lex_or_throw("struct S<'a> { x: [u8; 3], f: (), g: ((a)) } ::a => b", true);
  Decoded d = round_trip(input, [](const TokenStream& in) { return in; });
  ASSERT_TRUE(d.ok) << d.error;
  // Group delimiter spans do not travel back: the proc-macro gives an
  // output group one span.
  TokenStream expected;
  expected.append(input);
  for (Token& t : expected.mutable_entries()) {
    if (t.is_group()) t.span_open = t.span_close = Span::call_site();
  }
  for (size_t i = 0; i < d.tokens.entry_count(); ++i) {
    Token& t = d.tokens.mutable_entries()[i];
    t.span_open = t.span_close = Span::call_site();
  }
  EXPECT_EQ(shape(d.tokens), shape(expected));
  EXPECT_EQ(d.tokens.text(), input.text());
}

// Call-site trees come as text records, made spans as recipes: the host
// lexes the one and resolves the other.
TEST(HostWireTest, TextRecordsAndRecipesBecomeTokens) {
  Context ctx;
  ContextScope scope(ctx);
  TokenStream input = lex_or_throw("Item", true);
  static constexpr const char* kMade =
      "impl ::core::fmt::Display for X { fn f(&self) -> u8 { 'a: loop {} } }";
  Decoded d = round_trip(input, [](const TokenStream& in) {
    TokenStream out = lex_or_throw(kMade, false);
    out.ident("y", Context::current().resolved_at(in.begin()->span, Span::call_site()));
    out.append(in);
    return out;
  });
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.tokens.text(), lex_or_throw(kMade, false).text() + " y Item");
  const Vec<Token>& e = d.tokens.entries();
  EXPECT_EQ(e[e.size() - 1].span.id, input.begin()->span.id);
  Span made = e[e.size() - 2].span;
  EXPECT_EQ(ctx.entry(made).kind, Context::SpanEntry::Kind::Resolved);
}

// Output buffers the host refuses: header words, then records and text.
TEST(HostWireTest, UnreadableOutputIsRefusedWithAReason) {
  auto buffer = [](std::vector<uint32_t> recipes, std::vector<uint32_t> records, std::string text) {
    std::vector<uint32_t> words = {wire::kMagic, static_cast<uint32_t>(recipes.size() / wire::kRecipeWords),
                                   static_cast<uint32_t>(records.size() / wire::kRecordWords),
                                   static_cast<uint32_t>(text.size())};
    words.insert(words.end(), recipes.begin(), recipes.end());
    words.insert(words.end(), records.begin(), records.end());
    std::vector<uint8_t> out;
    for (uint32_t w : words) {
      for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(w >> (8 * k)));
    }
    out.insert(out.end(), text.begin(), text.end());
    return out;
  };
  constexpr auto kIdent = static_cast<uint32_t>(wire::RecordKind::Ident);
  constexpr auto kPunct = static_cast<uint32_t>(wire::RecordKind::Punct);
  constexpr auto kOpen = static_cast<uint32_t>(wire::RecordKind::GroupOpen);
  constexpr auto kClose = static_cast<uint32_t>(wire::RecordKind::GroupClose);
  constexpr auto kText = static_cast<uint32_t>(wire::RecordKind::Text);
  std::vector<uint8_t> short_one = buffer({}, {}, "");
  short_one.pop_back();
  std::vector<uint8_t> magic = buffer({}, {}, "");
  magic[0] ^= 1;
  std::vector<uint8_t> longer = buffer({}, {kIdent, 0, 0, 0, 1}, "x");
  longer.push_back('y');
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  } rows[] = {
      {"short header", short_one, "shorter than its header"},
      {"magic", magic, "wrong magic"},
      {"length", longer, "does not match its header"},
      {"recipe input", buffer({0, 0, 5}, {}, ""), "recipe refers to an unknown span"},
      {"recipe kind", buffer({9, 0, 0}, {}, ""), "unknown recipe kind"},
      {"record span", buffer({}, {kIdent, 0, 7, 0, 1}, "x"), "record refers to an unknown span"},
      {"text range", buffer({}, {kIdent, 0, 0, 0, 2}, "x"), "token text out of range"},
      {"text offset overflow", buffer({}, {kIdent, 0, 0, 0xFFFFFFFF, 2}, "x"), "token text out of range"},
      {"long punct", buffer({}, {kPunct, 0, 0, 0, 2}, "::"), "not one character"},
      {"delimiter", buffer({}, {kOpen, 4, 0, 0, 0, kClose, 0, 0, 0, 0}, ""), "unknown delimiter"},
      {"stray close", buffer({}, {kClose, 0, 0, 0, 0}, ""), "unbalanced group close"},
      {"unclosed", buffer({}, {kOpen, 0, 0, 0, 0}, ""), "unclosed group"},
      {"record kind", buffer({}, {17, 0, 0, 0, 1}, "x"), "unknown record kind"},
      {"text record", buffer({}, {kText, 0, 0, 0, 2}, "(]"), "text record does not parse"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Context ctx;
    ContextScope scope(ctx);
    OutputBuffer parts;
    std::string error;
    TokenStream tokens;
    std::vector<Span> spans{Span::call_site()};
    bool ok = read_output(row.bytes.data(), row.bytes.size(), parts, error) &&
              output_tokens(parts, spans, tokens, error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace fx::host
