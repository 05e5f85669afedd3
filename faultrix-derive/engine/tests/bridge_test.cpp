// The bridge: buffers in and out of faultrix_engine_expand, validation of
// malformed input, the depth limit, span recipes, and exceptions turned
// into a status with a message.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/entry.h"
#include "bridge/wire.h"
#include "host/host_wire.h"
#include "host/lexer.h"
#include "syntax/parse.h"
#include "tests/support/text.h"
#include "tokens/context.h"
#include "tokens/walk.h"

namespace fx::bridge_test {

using bridge::DeriveFn;
using host::InputWriter;

// An output buffer read back, checking its framing on the way.
struct Output : host::OutputBuffer {
  // One line per token, group open and group close, whether it came as a
  // record or inside a text record (lexed here as the Rust side parses it):
  // kind, text or delimiter, spacing, span id.
  std::vector<std::string> tokens() const {
    std::vector<std::string> out;
    for (const auto& r : records) {
      if (r[0] == uint32_t(wire::RecordKind::Text)) {
        EXPECT_EQ(r[2], 0u) << "a text record is at the call site";
        Context ctx;
        ContextScope scope(ctx);
        TokenStream trees;
        LexError error;
        std::string source = text.substr(r[3], r[4]);
        EXPECT_TRUE(lex(source, trees, error, false)) << error.message << " in " << source;
        for (const std::string& line : token_lines(trees)) out.push_back(line);
      } else if (r[0] == uint32_t(wire::RecordKind::GroupOpen)) {
        out.push_back("open " + std::to_string(r[1]) + " @" + std::to_string(r[2]));
      } else if (r[0] == uint32_t(wire::RecordKind::GroupClose)) {
        out.push_back("close");
      } else {
        out.push_back(std::to_string(r[0]) + " " + text.substr(r[3], r[4]) + " " + std::to_string(r[1]) +
                      " @" + std::to_string(r[2]));
      }
    }
    return out;
  }

  // Tokens separated by spaces, groups by their delimiters.
  std::string form() const {
    static constexpr const char* kOpen[] = {"(", "{", "[", "«"};
    static constexpr const char* kClose[] = {")", "}", "]", "»"};
    std::string out;
    std::vector<int> delims;
    for (const std::string& line : tokens()) {
      if (!out.empty()) out += ' ';
      if (line.rfind("open ", 0) == 0) {
        delims.push_back(line[5] - '0');
        out += kOpen[delims.back()];
      } else if (line == "close") {
        out += kClose[delims.back()];
        delims.pop_back();
      } else {
        out += line.substr(2, line.find(' ', 2) - 2);
      }
    }
    return out;
  }

  // The lines of `tokens()` for a stream the engine holds, with its spans'
  // output ids: call-site spans and spans of lexed text are 0 in the output.
  static std::vector<std::string> token_lines(const TokenStream& ts, uint32_t host_spans = 0) {
    std::vector<std::string> out;
    auto id = [&](Span s) { return std::to_string(s.id <= host_spans ? s.id : 0); };
    walk_entries(
        ts.begin(), ts.end(),
        [&](const Token& t) {
          if (t.is_group()) {
            out.push_back("open " + std::to_string(t.flag) + " @" + id(t.span));
            return;
          }
          wire::RecordKind kind = t.is_ident()   ? wire::RecordKind::Ident
                                  : t.is_punct() ? wire::RecordKind::Punct
                                                 : wire::RecordKind::Literal;
          uint32_t flag = t.is_punct() ? t.flag : 0;
          out.push_back(std::to_string(uint32_t(kind)) + " " + std::string(t.text) + " " +
                        std::to_string(flag) + " @" + id(t.span));
        },
        [&](const Token&) { out.push_back("close"); });
    return out;
  }
};

Output parse_output(const uint8_t* p, size_t n) {
  Output out;
  std::string error;
  EXPECT_TRUE(host::read_output(p, n, out, error)) << error;
  return out;
}

// One call through the guarded driver; frees the buffer.
struct Call {
  int32_t status = -1;
  std::string message;
  Output output;
};

Call call(const std::vector<uint8_t>& input, DeriveFn derive) {
  uint8_t* out = nullptr;
  size_t len = 0;
  Call c;
  c.status = bridge::expand_guarded(input.data(), input.size(), &out, &len, derive);
  if (c.status == 0) {
    c.output = parse_output(out, len);
  } else if (out != nullptr) {
    c.message.assign(reinterpret_cast<const char*>(out), len);
  }
  faultrix_engine_free(out, len);
  return c;
}

TokenStream echo(const TokenStream& input) { return input; }

TokenStream lex_plain(std::string_view source) {
  TokenStream ts;
  LexError error;
  EXPECT_TRUE(lex(source, ts, error, false)) << error.message;
  return ts;
}

// A lexer context must be installed to lex; a fresh one per builder.
std::vector<uint8_t> input_from_source(std::string_view source, uint32_t flags = 0) {
  Context ctx;
  ContextScope scope(ctx);
  return InputWriter().flags(flags).stream(lex_plain(source)).bytes();
}

TEST(BridgeTest, EchoKeepsTokensSpansAndSpacing) {
  const char* sources[] = {
      "pub struct S<'a, T: Clone> { r#type: &'a T, x: [u8; 3], y: (i32,) }",
      "#[error(\"caf\\u{e9} \\\"q\\\" é\")] enum E { A = -1i8, B(b\"x\", 'c', 1.5e3) }",
      "struct S(«Vec<u8>»); x => y ::a::b",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    Context ctx;
    ContextScope scope(ctx);
    InputWriter in;
    in.stream(lex_plain(source));
    Call c = call(in.bytes(), echo);
    ASSERT_EQ(c.status, 0) << c.message;
    EXPECT_TRUE(c.output.recipes.empty());
    ASSERT_EQ(c.output.records.size(), in.words().size() / 5);
    for (size_t i = 0; i < c.output.records.size(); ++i) {
      const auto& r = c.output.records[i];
      const uint32_t* w = &in.words()[i * 5];
      EXPECT_EQ(r[0], w[0]) << "record " << i;
      EXPECT_EQ(r[1], w[1]) << "record " << i;
      EXPECT_EQ(r[2], w[2]) << "record " << i;
      if (r[0] != uint32_t(wire::RecordKind::GroupOpen) && r[0] != uint32_t(wire::RecordKind::GroupClose)) {
        EXPECT_EQ(c.output.text.substr(r[3], r[4]), in.text().substr(w[3], w[4])) << "record " << i;
      }
    }
  }
}

// Trees the derive writes at the call site travel as text records, which
// lex back to the same tokens with the same spacing; the user's tokens,
// and call-site tokens whose spacing text cannot carry, stay records.
TEST(BridgeTest, CallSiteTreesTravelAsTextThatLexesBack) {
  // What the derive wrote, taken while the input it copies from is alive.
  static std::vector<std::string> made;
  static size_t made_entries = 0;
  DeriveFn derive = [](const TokenStream& input) {
    TokenStream out;
    auto code = [&](std::string_view source) { out.append(lex_plain(source)); };
    code("#[allow(unused_qualifications)] impl<'a> ::core::fmt::Display for");
    // A user's identifier splits the run.
    out.append_tree(input.begin());
    code(
        "{ fn fmt(&self, f: &mut ::core::fmt::Formatter<'_>) -> ::core::fmt::Result { x >>= 1; y..=z; r#type "
        "} }");
    // Joint before what text would not glue it to: a group, the end of its
    // group, a quote, a second `/`.
    out.punct('#', Spacing::Joint);
    out.group(Delimiter::Bracket, lex_plain("a b c d e f g h"));
    size_t group = out.open_group(Delimiter::Parenthesis);
    code("a b c d e f g h");
    out.punct(':', Spacing::Joint);
    out.close_group(group);
    out.punct('&', Spacing::Joint);
    code("'a s t u v w x y z");
    out.punct('/', Spacing::Joint);
    code("/ a b c d e f g h");
    // A negative literal is one token here and two in text; an invisible
    // group has no text.
    out.literal("-1");
    code("e f g h i j k l");
    out.group(Delimiter::None, lex_plain("q r s t u v w x"));
    made = Output::token_lines(out, Context::current().host_span_count());
    made_entries = out.entry_count();
    return out;
  };
  Context ctx;
  ContextScope scope(ctx);
  Call c = call(InputWriter().stream(lex_plain("Item")).bytes(), derive);
  ASSERT_EQ(c.status, 0) << c.message;
  EXPECT_EQ(c.output.tokens(), made);
  size_t text_records = 0;
  for (const auto& r : c.output.records) text_records += r[0] == uint32_t(wire::RecordKind::Text);
  EXPECT_GE(text_records, 2u);
  EXPECT_LT(c.output.records.size(), made_entries / 2);
}

// Spans the derive makes come back as recipes: only those the output uses,
// numbered densely in order of first use, inputs before the recipe.
TEST(BridgeTest, RecipesAreDenseAndOrderedByFirstUse) {
  static uint32_t host = 0;
  DeriveFn derive = [](const TokenStream& input) {
    Context& ctx = Context::current();
    Span unused = ctx.resolved_at(Span{1}, Span{2});
    Span inner = ctx.resolved_at(Span{2}, Span::call_site());
    Span outer = ctx.resolved_at(inner, Span{1});
    (void)unused;
    TokenStream out;
    out.ident("a", outer);
    out.ident("b", inner);
    out.ident("c", outer);
    out.ident("d", Span{3});
    host = ctx.host_span_count();
    (void)input;
    return out;
  };
  InputWriter in;
  in.ident("x").ident("y").ident("z");
  Call c = call(in.bytes(), derive);
  ASSERT_EQ(c.status, 0) << c.message;
  ASSERT_EQ(host, 3u);
  using R = std::array<uint32_t, 3>;
  ASSERT_EQ(c.output.recipes.size(), 2u);
  EXPECT_EQ(c.output.recipes[0], (R{0, 2, 0}));  // inner = id 4
  EXPECT_EQ(c.output.recipes[1], (R{0, 4, 1}));  // outer = id 5
  ASSERT_EQ(c.output.records.size(), 4u);
  EXPECT_EQ(c.output.records[0][2], 5u);
  EXPECT_EQ(c.output.records[1][2], 4u);
  EXPECT_EQ(c.output.records[2][2], 5u);
  EXPECT_EQ(c.output.records[3][2], 3u);
  EXPECT_EQ(c.output.form(), "a b c d");
}

// The mixed-site span is one recipe without inputs, however often it is used,
// and a recipe built on it comes after it.
TEST(BridgeTest, MixedSiteIsOneRecipeWithoutInputs) {
  DeriveFn derive = [](const TokenStream&) {
    Context& ctx = Context::current();
    TokenStream out;
    out.ident("a", ctx.mixed_site());
    out.ident("b", ctx.resolved_at(Span{1}, ctx.mixed_site()));
    out.ident("c", ctx.mixed_site());
    return out;
  };
  Call c = call(InputWriter().ident("x").bytes(), derive);
  ASSERT_EQ(c.status, 0) << c.message;
  using R = std::array<uint32_t, 3>;
  ASSERT_EQ(c.output.recipes.size(), 2u);
  EXPECT_EQ(c.output.recipes[0], (R{uint32_t(wire::RecipeKind::MixedSite), 0, 0}));  // id 2
  EXPECT_EQ(c.output.recipes[1], (R{uint32_t(wire::RecipeKind::ResolvedAt), 1, 2}));
  ASSERT_EQ(c.output.records.size(), 3u);
  EXPECT_EQ(c.output.records[0][2], 2u);
  EXPECT_EQ(c.output.records[1][2], 3u);
  EXPECT_EQ(c.output.records[2][2], 2u);
}

// A recipe chain as long as the span table must not recurse per link.
TEST(BridgeTest, LongRecipeChainsAreFollowedIteratively) {
  DeriveFn derive = [](const TokenStream&) {
    Context& ctx = Context::current();
    Span s{1};
    for (int i = 0; i < 200000; ++i) s = ctx.resolved_at(s, Span::call_site());
    TokenStream out;
    out.ident("x", s);
    return out;
  };
  Call c = call(InputWriter().ident("x").bytes(), derive);
  ASSERT_EQ(c.status, 0) << c.message;
  ASSERT_EQ(c.output.recipes.size(), 200000u);
  EXPECT_EQ(c.output.recipes.front()[1], 1u);
  EXPECT_EQ(c.output.recipes.back()[1], 200000u);
  EXPECT_EQ(c.output.records[0][2], 200001u);
}

TEST(BridgeTest, HostFlagsReachTheContext) {
  static bool can_join = true, can_provide = true;
  DeriveFn probe = [](const TokenStream& input) {
    can_join = Context::current().can_join();
    can_provide = Context::current().can_provide();
    return input;
  };
  struct Row {
    uint32_t flags;
    bool join, provide;
  } rows[] = {{0, false, false}, {wire::kFlagCanProvide, false, true}, {wire::kFlagCanJoin, true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    Call c = call(InputWriter().flags(row.flags).ident("x").bytes(), probe);
    ASSERT_EQ(c.status, 0) << c.message;
    EXPECT_EQ(can_join, row.join);
    EXPECT_EQ(can_provide, row.provide);
  }
}

TEST(BridgeTest, MalformedInputIsRejectedWithAMessage) {
  auto base = [] {
    InputWriter b;
    b.ident("struct").ident("S").open(1).ident("a").punct(':').ident("u8").close();
    return b;
  };
  auto put = [](std::vector<uint8_t>& bytes, size_t at, uint32_t w) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<uint8_t>(w >> (8 * k));
  };
  // Byte offset of word `w` of record `r`.
  auto rec = [](size_t r, size_t w) { return 20 + r * 20 + w * 4; };
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* expect;
  };
  std::vector<Row> rows;
  {
    std::vector<uint8_t> b = base().bytes();
    b.resize(12);
    rows.push_back({"short header", b, "shorter than its header"});
  }
  {
    std::vector<uint8_t> b = base().bytes();
    put(b, 0, 0x12345678);
    rows.push_back({"magic", b, "wrong magic"});
  }
  {
    std::vector<uint8_t> b = base().flags(4).bytes();
    rows.push_back({"unknown flag", b, "unknown flags"});
  }
  {
    std::vector<uint8_t> b = base().bytes();
    b.pop_back();
    rows.push_back({"truncated text", b, "header describes"});
  }
  {
    std::vector<uint8_t> b = base().bytes();
    put(b, 12, 0xFFFFFFFF);
    rows.push_back({"huge record count", b, "header describes"});
  }
  {
    std::vector<uint8_t> b = base().bytes();
    put(b, rec(1, 2), 99);
    rows.push_back({"span id", b, "record 1: span id out of range"});
  }
  {
    std::vector<uint8_t> b = base().bytes();
    put(b, rec(2, 3), 99);
    rows.push_back({"delimiter span", b, "record 2: delimiter span id out of range"});
  }
  {
    std::vector<uint8_t> b = base().bytes();
    put(b, rec(0, 3), 0xFFFFFFF0);
    rows.push_back({"text offset overflow", b, "record 0: token text out of range"});
  }
  {
    std::vector<uint8_t> b = base().bytes();
    put(b, rec(0, 4), 0);
    rows.push_back({"empty text", b, "record 0: token text out of range"});
  }
  {
    std::vector<uint8_t> b = base().bytes();
    put(b, rec(0, 0), 7);
    rows.push_back({"kind", b, "record 0: unknown record kind"});
  }
  {
    std::vector<uint8_t> b = base().bytes();
    put(b, rec(0, 1), 1);
    rows.push_back({"ident flag", b, "record 0: invalid flag"});
  }
  {
    std::vector<uint8_t> b = base().bytes();
    put(b, rec(2, 1), 4);
    rows.push_back({"delimiter", b, "record 2: invalid delimiter"});
  }
  {
    InputWriter in;
    in.punct('a');
    rows.push_back({"punct char", in.bytes(), "record 0: invalid punctuation"});
  }
  {
    InputWriter in;
    in.ident("x").close();
    rows.push_back({"stray close", in.bytes(), "record 1: group close without an open group"});
  }
  {
    InputWriter in;
    in.open(0).ident("x");
    rows.push_back({"unclosed", in.bytes(), "input ends inside a group"});
  }
  {
    InputWriter in;
    in.open(0).ident("x").close();
    in.words()[10 + 3] = 1;  // a close record with a delimiter span
    rows.push_back({"close fields", in.bytes(), "record 2: group close with non-zero fields"});
  }
  {
    InputWriter in;
    in.ident("x");
    in.text() = "\xC3";
    in.words()[4] = 1;
    rows.push_back({"bad utf-8", in.bytes(), "not valid UTF-8"});
  }
  {
    InputWriter in;
    in.literal("\"é\"");
    in.words()[3] = 2;  // starts inside the two-byte é
    in.words()[4] = 2;
    rows.push_back({"split character", in.bytes(), "record 0: token text splits a character"});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call c = call(row.bytes, echo);
    EXPECT_EQ(c.status, bridge::kMalformedInput);
    EXPECT_EQ(c.message.rfind("faultrix engine: malformed input buffer: ", 0), 0u) << c.message;
    EXPECT_NE(c.message.find(row.expect), std::string::npos) << c.message;
  }
}

// The span count is read before any record and sizes the span table, so a
// count the records cannot name is refused up front. The first row is a
// fuzzer finding: a 20-byte buffer declaring 2,164,064,256 spans, which made
// the engine grow its span table towards 24 GiB.
TEST(BridgeTest, SpanCountIsBoundedByWhatTheRecordsCanName) {
  auto with_spans = [](InputWriter in, uint32_t spans) {
    std::vector<uint8_t> b = in.bytes();
    for (int k = 0; k < 4; ++k) b[8 + k] = static_cast<uint8_t>(spans >> (8 * k));
    return b;
  };
  InputWriter group;
  group.open(0).close();
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    bool accepted;
  } rows[] = {
      {"fuzzer finding",
       {0x31, 0x57, 0x58, 0x46, 0, 0, 0, 0, 0x00, 0x00, 0xfd, 0x80, 0, 0, 0, 0, 0, 0, 0, 0},
       false},
      {"spans but no records", with_spans(InputWriter(), 1), false},
      {"three per record", with_spans(group, 6), true},
      {"one more", with_spans(group, 7), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call c = call(row.bytes, echo);
    if (row.accepted) {
      EXPECT_EQ(c.status, 0) << c.message;
    } else {
      EXPECT_EQ(c.status, bridge::kMalformedInput) << c.message;
      EXPECT_NE(c.message.find("records can name at most"), std::string::npos) << c.message;
    }
  }
}

// Decoding and encoding keep their own stacks: nesting far past what the
// derive accepts travels both ways (the derive itself refuses it at the
// first token too deep; see deep_nesting_test.cpp).
TEST(BridgeTest, AnyNestingDepthRoundTrips) {
  for (int depth : {kMaxDepth, kMaxDepth + 1, 100000}) {
    SCOPED_TRACE(depth);
    InputWriter in;
    for (int i = 0; i < depth; ++i) in.open(0);
    in.ident("x");
    for (int i = 0; i < depth; ++i) in.close();
    Call c = call(in.bytes(), echo);
    ASSERT_EQ(c.status, 0) << c.message;
    EXPECT_EQ(c.output.records.size(), 2u * depth + 1);
  }
}

// Running out of memory names what was being expanded and how large it
// was; anything else is a bug, and its message asks for a report with the
// item.
TEST(BridgeTest, ExceptionsBecomeAStatusWithAMessage) {
  std::vector<uint8_t> item = input_from_source("#[error(\"x\")] pub(crate) enum Big { A }");
  std::string item_len = std::to_string(item.size());
  std::vector<uint8_t> bare = InputWriter().ident("x").bytes();
  std::string bare_len = std::to_string(bare.size());
  const std::string report = "\nThis is a bug in faultrix; please report it with the item that triggered it.";
  auto logic_error = [](const TokenStream&) -> TokenStream { throw std::logic_error("x not built yet"); };
  auto bad_alloc = [](const TokenStream&) -> TokenStream { throw std::bad_alloc(); };
  struct Row {
    const char* name;
    const std::vector<uint8_t>& input;
    DeriveFn derive;
    int32_t status;
    std::string message;
  } rows[] = {
      {"logic_error", item, logic_error, bridge::kInternalError,
       "faultrix engine: internal error: x not built yet (while expanding `enum Big`)" + report},
      {"logic_error before an item", bare, logic_error, bridge::kInternalError,
       "faultrix engine: internal error: x not built yet" + report},
      {"not an exception", item, [](const TokenStream&) -> TokenStream { throw 42; }, bridge::kInternalError,
       "faultrix engine: internal error: unknown exception (while expanding `enum Big`)" + report},
      {"unknown span", item,
       [](const TokenStream&) {
         TokenStream out;
         out.ident("x", Span{1000});
         return out;
       },
       bridge::kInternalError,
       "faultrix engine: internal error: output token has an unknown span id (while expanding `enum Big`)" +
           report},
      {"bad_alloc", item, bad_alloc, bridge::kOutOfMemory,
       "faultrix engine: out of memory while expanding #[derive(Error)] on `enum Big` (" + item_len +
           " bytes of input, 12 tokens)"},
      {"bad_alloc before an item", bare, bad_alloc, bridge::kOutOfMemory,
       "faultrix engine: out of memory while expanding #[derive(Error)] on an input of " + bare_len +
           " bytes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call c = call(row.input, row.derive);
    EXPECT_EQ(c.status, row.status);
    EXPECT_EQ(c.message, row.message);
  }
}

TEST(BridgeTest, NullArgumentsAreRefusedWithoutTouchingMemory) {
  size_t len = 0;
  uint8_t* out = nullptr;
  EXPECT_EQ(faultrix_engine_expand(nullptr, 0, nullptr, &len), bridge::kInternalError);
  EXPECT_EQ(faultrix_engine_expand(nullptr, 0, &out, nullptr), bridge::kInternalError);
  EXPECT_EQ(faultrix_engine_expand(nullptr, 0, &out, &len), bridge::kMalformedInput);
  faultrix_engine_free(out, len);
}

// The real derive behind the C ABI, for an item it accepts and one it
// refuses.
TEST(BridgeTest, RealDeriveThroughTheCAbi) {
  struct Row {
    const char* source;
    bool compile_error;
  } rows[] = {
      {"#[error(\"failed\")] pub struct Failed;", false},
      {"#[error(\"x\")] union U { a: u8 }", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    std::vector<uint8_t> input = input_from_source(row.source, wire::kFlagCanProvide);
    uint8_t* out = nullptr;
    size_t len = 0;
    int32_t status = faultrix_engine_expand(input.data(), input.size(), &out, &len);
    Output o = status == 0 ? parse_output(out, len) : Output{};
    std::string message = status == 0 ? "" : std::string(reinterpret_cast<const char*>(out), len);
    faultrix_engine_free(out, len);
    ASSERT_EQ(status, 0) << message;
    std::string form = o.form();
    EXPECT_EQ(form.find("compile_error") != std::string::npos, row.compile_error) << form;
    EXPECT_NE(form.find("__private21 : : Error"), std::string::npos) << form;
    // Every recipe refers to ids defined before it.
    uint32_t first_recipe_id = 0;
    {
      Context ctx;
      ContextScope scope(ctx);
      first_recipe_id = InputWriter().stream(lex_plain(row.source)).span_count() + 1;
    }
    for (size_t i = 0; i < o.recipes.size(); ++i) {
      EXPECT_LT(o.recipes[i][1], first_recipe_id + i);
      EXPECT_LT(o.recipes[i][2], first_recipe_id + i);
    }
    for (const auto& r : o.records) EXPECT_LT(r[2], first_recipe_id + o.recipes.size());
  }
}

}  // namespace fx::bridge_test
