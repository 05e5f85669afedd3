// Engine cost of one derive, without rustc. BM_Derive*: lexing is done once
// outside the timed loop, so the figure is parse + model + validation +
// generation. BM_Bridge*: the whole C entry the proc-macro calls (decoding
// the input buffer, a fresh context, the derive, encoding the output),
// which is what a derive costs inside rustc apart from the Rust side.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/entry.h"
#include "derive/lib.h"
#include "host/host_wire.h"
#include "host/lexer.h"
#include "tokens/context.h"

namespace fx::derive_bench_detail {

constexpr const char* kStruct = R"(
  #[error("failed to read {path}: {source}")]
  pub struct ReadError { path: std::path::PathBuf, #[source] source: std::io::Error })";

constexpr const char* kEnum = R"(
  pub enum Error<T: core::fmt::Debug> {
    #[error("io: {0}")] Io(#[from] std::io::Error),
    #[error("parse at {line}:{col}: {msg:?}")] Parse { line: usize, col: usize, msg: T },
    #[error(transparent)] Other(Box<dyn std::error::Error + Send + Sync>),
    #[error("unit")] Unit,
  })";

void run(benchmark::State& state, const char* source) {
  Context lex_ctx;
  ContextScope lex_scope(lex_ctx);
  TokenStream input = lex_or_throw(source, false);
  for (auto _ : state) {
    Context ctx;
    ContextScope scope(ctx);
    TokenStream out = derive_error(input);
    benchmark::DoNotOptimize(out.entry_count());
  }
}

void run_bridge(benchmark::State& state, const char* source) {
  std::vector<uint8_t> input;
  {
    Context lex_ctx;
    ContextScope lex_scope(lex_ctx);
    input = host::InputWriter().stream(lex_or_throw(source, false)).bytes();
  }
  for (auto _ : state) {
    uint8_t* out = nullptr;
    size_t out_len = 0;
    int32_t status = faultrix_engine_expand(input.data(), input.size(), &out, &out_len);
    benchmark::DoNotOptimize(status);
    faultrix_engine_free(out, out_len);
  }
}

}  // namespace fx::derive_bench_detail

static void BM_DeriveStruct(benchmark::State& s) {
  fx::derive_bench_detail::run(s, fx::derive_bench_detail::kStruct);
}
static void BM_DeriveEnum(benchmark::State& s) {
  fx::derive_bench_detail::run(s, fx::derive_bench_detail::kEnum);
}
static void BM_BridgeStruct(benchmark::State& s) {
  fx::derive_bench_detail::run_bridge(s, fx::derive_bench_detail::kStruct);
}
static void BM_BridgeEnum(benchmark::State& s) {
  fx::derive_bench_detail::run_bridge(s, fx::derive_bench_detail::kEnum);
}
BENCHMARK(BM_DeriveStruct);
BENCHMARK(BM_DeriveEnum);
BENCHMARK(BM_BridgeStruct);
BENCHMARK(BM_BridgeEnum);
