// Engine cost of one derive, without rustc: lexing is done once outside the
// timed loop, so the figure is parse + model + validation + generation.
#include <benchmark/benchmark.h>

#include <string>

#include "derive/lib.h"
#include "tokens/context.h"
#include "tokens/lexer.h"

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

}  // namespace fx::derive_bench_detail

static void BM_DeriveStruct(benchmark::State& s) { fx::derive_bench_detail::run(s, fx::derive_bench_detail::kStruct); }
static void BM_DeriveEnum(benchmark::State& s) { fx::derive_bench_detail::run(s, fx::derive_bench_detail::kEnum); }
BENCHMARK(BM_DeriveStruct);
BENCHMARK(BM_DeriveEnum);
