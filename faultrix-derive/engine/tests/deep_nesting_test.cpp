// Nesting at the limit, through the whole derive: parsing, the rewriting of
// format arguments, bound inference over field types, the source checks,
// the text form and the output encoding. The deepest accepted input must
// expand, the next level must be refused at its first token, and both must
// run on a thread with the stack the engine may count on.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <string_view>

#include "bridge/wire.h"
#include "derive/lib.h"
#include "syntax/parse.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

// The stack the engine may use inside rustc, whatever the nesting.
constexpr size_t kEngineStack = size_t{1} << 20;

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class DeepNestingTest : public testing::EngineTest {
 protected:
  // Runs the derive, and the encoding of what it returns, on a thread with
  // kEngineStack of stack, the fixture's context installed there (this
  // thread waits meanwhile).
  TokenStream derive_on_engine_stack(const TokenStream& input) {
    struct Job {
      Context* ctx;
      const TokenStream* input;
      TokenStream output;
      size_t encoded = 0;
    } job{&ctx(), &input, {}, 0};
    auto run = [](void* arg) -> void* {
      Job* j = static_cast<Job*>(arg);
      ContextScope scope(*j->ctx);
      j->output = derive_error(*j->input);
      j->encoded = wire::encode_output(j->output, *j->ctx).size();
      return nullptr;
    };
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kEngineStack);
    pthread_t thread;
    EXPECT_EQ(pthread_create(&thread, &attr, run, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_GT(job.encoded, 0u);
    return job.output;
  }
};

// One kind of nesting: the item with `n` levels, the token the first level
// past the limit starts with, and whether the fallback impls follow the
// refusal (they need the item's name and generics, which a refusal inside
// the generics leaves unread).
struct Kind {
  const char* name;
  std::string (*item)(int n);
  const char* first_refused;
  bool impls_follow = true;
};

const Kind kKinds[] = {
    {"groups in a format argument",
     [](int n) {
       return "#[error(\"{}\", " + repeat("(", n) + ".x" + repeat(")", n) + ")] struct E { x: u8 }";
     },
     "."},
    {"groups in a variant's format argument",
     [](int n) {
       return "enum E { #[error(\"{}\", " + repeat("[", n) + ".0" + repeat("]", n) + ")] A(u8) }";
     },
     "."},
    {"nested paths, formatted with Debug (bound inference)",
     [](int n) {
       return "#[error(\"{f:?}\")] struct E<T> { f: " + repeat("Option<", n) + "T" + repeat(">", n) + " }";
     },
     "T"},
    {"nested paths in a source (lifetime check)",
     [](int n) {
       return "#[error(\"e\")] struct E { #[source] f: " + repeat("Box<", n) + "u8" + repeat(">", n) + " }";
     },
     "u8"},
    {"references", [](int n) { return "#[error(\"e\")] struct E<'a> { f: " + repeat("&'a ", n) + "u8 }"; },
     "u8"},
    {"tuples",
     [](int n) { return "#[error(\"{0:?}\")] struct E(" + repeat("(", n) + "u8" + repeat(",)", n) + ");"; },
     "u8"},
    {"arrays",
     [](int n) {
       return "#[error(\"e\")] struct E { f: " + repeat("[", n) + "u8" + repeat("; 1]", n) + " }";
     },
     "u8"},
    {"types from macro fragments",
     [](int n) { return "#[error(\"e\")] struct E { f: " + repeat("«", n) + "u8" + repeat("»", n) + " }"; },
     "u8"},
    {"qualified paths",
     [](int n) {
       return "#[error(\"e\")] struct E<T> { f: " + repeat("<", n) + "T" + repeat(">::X", n) + " }";
     },
     "T"},
    {"generic parameter bounds",
     [](int n) {
       return "#[error(\"{f}\")] struct E<T: " + repeat("Into<", n) + "u8" + repeat(">", n) + "> { f: T }";
     },
     "u8", false},
    {"where clauses",
     [](int n) {
       return "#[error(\"{f}\")] struct E<T> where T: " + repeat("Into<", n) + "u8" + repeat(">", n) +
              " { f: T }";
     },
     "u8", false},
    {"parenthesised bounds",
     [](int n) {
       return "#[error(\"e\")] struct E<T: " + repeat("(", n) + "Clone" + repeat(")", n) + "> { f: T }";
     },
     "Clone", false},
};

TEST_F(DeepNestingTest, DeepestAcceptedNestingExpands) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    TokenStream out = derive_on_engine_stack(lex(kind.item(kMaxDepth)));
    EXPECT_EQ(find(out, "compile_error"), nullptr) << std::string(out.text()).substr(0, 300);
    EXPECT_NE(find(out, "Display"), nullptr);
  }
}

// Each level's work is written once, not copied into every level around
// it: the memory a derive holds at the deepest accepted nesting is linear in
// the input (a format argument 4,096 groups deep once took 326 MB).
TEST_F(DeepNestingTest, MemoryAtTheDeepestNestingIsLinearInTheInput) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    std::string item = kind.item(kMaxDepth);
    size_t before = ctx().held();
    TokenStream out = derive_on_engine_stack(lex(item));
    size_t held = ctx().held() - before;
    EXPECT_LT(held, 1024 * item.size()) << held << " bytes for " << item.size() << " bytes of input";
  }
}

TEST_F(DeepNestingTest, OneLevelMoreIsRefusedAtItsFirstToken) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    TokenStream out = derive_on_engine_stack(lex(kind.item(kMaxDepth + 1)));
    const Token* error = find(out, "compile_error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(covered(error->span), kind.first_refused);
    const Token* message = find(out, std::string("\"") + kTooDeepMessage + "\"");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(covered(message->span), kind.first_refused);
    // One error, then the impls that keep every use of the type from
    // failing too.
    EXPECT_EQ(find(out, "compile_error", 1), nullptr);
    EXPECT_EQ(find(out, "Display") != nullptr, kind.impls_follow) << std::string(out.text()).substr(0, 300);
  }
}

// Far deeper input, as rustc can deliver it, fails the same way.
TEST_F(DeepNestingTest, FarDeeperInputIsRefusedAtTheLimit) {
  const int n = 50000;
  TokenStream out = derive_on_engine_stack(lex(kKinds[0].item(n)));
  const Token* error = find(out, "compile_error");
  ASSERT_NE(error, nullptr);
  // The group that starts level kMaxDepth + 1, whole.
  const int past = n - kMaxDepth - 1;
  EXPECT_EQ(covered(error->span), repeat("(", past) + ".x" + repeat(")", past));
}

}  // namespace
}  // namespace fx
