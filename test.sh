#!/usr/bin/env bash
# Runs every test suite of the project and ends with "N passed, M failed":
#   1. the engine's unit tests (GoogleTest, built with CMake, run by ctest);
#   2. cargo's tests of the workspace: integration tests of derived types,
#      the UI (compile-fail) cases, unit and doc tests, and the unit tests
#      of the proc-macro bridge and its text records checked inside rustc;
#   3. a build of the runtime crate without its std feature;
#   4. the provide/backtrace tests, under RUSTC_BOOTSTRAP=1 so that the
#      unstable generic member access feature is available;
#   5. the crates used as a dependency (.ci/build_checks.py): the derive's
#      build script (compiler variables and wrappers, jobserver, compiler
#      caches, reruns, its errors), the runtime's probe for `provide` under
#      -D warnings and -F warnings, and two versions in one build; and the
#      packages (.ci/package_check.sh): both tarballs, and a user crate
#      built and tested against them;
#   6. the faultrix-expand tool: golden files, and its expansion of every
#      integration-test type against what the compiler receives;
#   7. the random-input campaign (campaign/), checked by rustc, from a fixed
#      seed: two batches, and one under RUSTC_BOOTSTRAP=1 that also checks
#      what `provide` offers; each batch counts as one test;
#   8. the layout of the sources: clang-format over the C++, rustfmt over
#      the Rust (UI cases are not formatted: their line numbers are part of
#      the expected output);
#   9. clippy, with the pedantic group the workspace's Cargo.toml turns on,
#      over every target, warnings denied.
# The C++ compiler is $CXX (default c++); each compiler gets its own CMake
# build folder. Exit status is non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")"

CXX=${CXX:-c++}
export CXX
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$JOBS" -gt 8 ] && JOBS=8
BUILD=${BUILD:-build-test-$(basename "$CXX")}
LOG=$(mktemp -d)
trap 'rm -rf "$LOG"' EXIT

# shellcheck source=.ci/ctest_counts.sh
. .ci/ctest_counts.sh
passed=0
failed=0

section() { printf '\n=== %s\n' "$*"; }

# Adds the counts of every "test result:" line of a cargo log. A run that
# failed without reporting a failed test (a compile error) counts as one
# failure.
count_cargo() { # log status [require-tests]
  local p f
  p=$(grep -Eo 'test result: [a-zA-Z]+\. [0-9]+ passed' "$1" | awk '{s+=$4} END {print s+0}')
  f=$(grep -Eo '; [0-9]+ failed' "$1" | awk '{s+=$2} END {print s+0}')
  if [ "$2" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  if [ "${3:-}" = require-tests ] && [ "$p" -eq 0 ] && [ "$f" -eq 0 ]; then
    echo "no tests ran"
    f=1
  fi
  passed=$((passed + p))
  failed=$((failed + f))
}

section "engine unit tests ($CXX, $BUILD)"
if cmake -S faultrix-derive/engine -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug >"$LOG/cmake" 2>&1 &&
  cmake --build "$BUILD" -j"$JOBS" >>"$LOG/cmake" 2>&1; then
  ctest --test-dir "$BUILD" -j"$JOBS" --output-on-failure 2>&1 | tee "$LOG/ctest" | grep -vE '^ *(Start +[0-9]+|[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed)' 
  count_ctest "$LOG/ctest"
else
  tail -n 40 "$LOG/cmake"
  echo "engine build failed"
  failed=$((failed + 1))
fi

section "cargo tests ($CXX)"
# One cargo run per test target, so a test crate that fails to build costs
# one failure and does not hide the others.
targets=("--lib" "--doc" "--examples")
for f in faultrix/tests/*.rs; do targets+=("--test $(basename "$f" .rs)"); done
for target in "${targets[@]}"; do
  # shellcheck disable=SC2086
  cargo test -p faultrix $target -j"$JOBS" >"$LOG/cargo" 2>&1
  status=$?
  grep -E '^(test .* FAILED|test result|error|failures:|---- )' "$LOG/cargo" | sed "s|^|[$target] |"
  count_cargo "$LOG/cargo" "$status"
done

section "tests of the proc-macro bridge: its unit tests, and text records through rustc"
cargo test -p faultrix-derive --lib --test text_records -j"$JOBS" >"$LOG/derive" 2>&1
status=$?
grep -E '^(test .* FAILED|test result|error|failures:|---- )' "$LOG/derive" | sed "s|^|[faultrix-derive] |"
count_cargo "$LOG/derive" "$status" require-tests

section "no_std build of the runtime crate"
if cargo build -p faultrix --no-default-features -j"$JOBS" >"$LOG/nostd" 2>&1; then
  echo "ok"
  passed=$((passed + 1))
else
  grep -E '^(error|warning)' "$LOG/nostd"
  failed=$((failed + 1))
fi

# Adds the counts of a script that ends with "N passed, M failed"; a script
# that ends otherwise counts as one failure.
count_script() { # log
  local line
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$1" | tail -n 1)
  if [ -z "$line" ]; then
    tail -n 20 "$1"
    failed=$((failed + 1))
    return
  fi
  passed=$((passed + $(echo "$line" | cut -d' ' -f1)))
  failed=$((failed + $(echo "$line" | cut -d' ' -f3)))
}

section "the crates as a dependency: build script, jobserver, caches, two versions ($CXX)"
.ci/build_checks.py >"$LOG/build-checks" 2>&1
grep -vE '^[0-9]+ passed, [0-9]+ failed$' "$LOG/build-checks"
count_script "$LOG/build-checks"

section "packaging: cargo package, then a user crate against the tarballs ($CXX)"
.ci/package_check.sh >"$LOG/package" 2>&1
grep -vE '^[0-9]+ passed, [0-9]+ failed$' "$LOG/package"
count_script "$LOG/package"

section "provide tests under RUSTC_BOOTSTRAP=1 ($CXX)"
# Test files that compile only with the generic member access feature say
# so with cfg(faultrix_can_provide); each must run tests here. A separate target
# folder: the bootstrap build enables other cfgs, and sharing one folder
# would rebuild both ways on every run.
# The doc tests too: the backtrace example must build with provide and no
# feature gate.
bootstrap_targets=("--doc")
for f in $(grep -l 'cfg(faultrix_can_provide)' faultrix/tests/*.rs); do bootstrap_targets+=("--test $(basename "$f" .rs)"); done
for target in "${bootstrap_targets[@]}"; do
  # shellcheck disable=SC2086
  RUSTC_BOOTSTRAP=1 CARGO_TARGET_DIR=target/bootstrap cargo test -p faultrix $target -j"$JOBS" >"$LOG/bootstrap" 2>&1
  status=$?
  grep -E '^(test .* FAILED|test result|error|failures:|---- )' "$LOG/bootstrap" | sed "s|^|[$target] |"
  count_cargo "$LOG/bootstrap" "$status" require-tests
done

section "faultrix-expand ($CXX)"
cargo test -p faultrix-derive --features expand --test expand -j"$JOBS" >"$LOG/expand" 2>&1
status=$?
grep -E '^(test .* FAILED|test result|error|failures:|---- )' "$LOG/expand" | sed "s|^|[faultrix-expand] |"
count_cargo "$LOG/expand" "$status" require-tests

# Runs the campaign with the given options; each batch counts as one test.
campaign() { # label options...
  local label=$1 line
  shift
  python3 campaign/run.py "$@" --jobs "$JOBS" >"$LOG/campaign" 2>&1
  line=$(grep -E '^campaign: [0-9]+ batches passed, [0-9]+ failed$' "$LOG/campaign")
  if [ -n "$line" ]; then
    grep -vE '^campaign: ' "$LOG/campaign" | head -n 200 | sed "s|^|[$label] |"
    passed=$((passed + $(echo "$line" | cut -d' ' -f2)))
    failed=$((failed + $(echo "$line" | cut -d' ' -f5)))
  else
    tail -n 40 "$LOG/campaign"
    failed=$((failed + 1))
  fi
}

section "random-input campaign: 2 batches from seed 9, then 1 on nightly (RUSTC_BOOTSTRAP=1)"
# Every family runs: the faults the campaign found are fixed
# (campaign/findings.md). A family the derive gets wrong again would be
# left out here with `--skip name` until its fix lands.
campaign stable --seed 9 --batches 2 --items 150
campaign nightly --nightly --seed 9 --batches 1 --items 150

section "formatting"
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed"
  failed=$((failed + 1))
elif git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror >"$LOG/clang-format" 2>&1; then
  echo "C++: ok"
  passed=$((passed + 1))
else
  head -n 40 "$LOG/clang-format"
  echo "C++: run clang-format -i on the files above"
  failed=$((failed + 1))
fi
if cargo fmt --all -- --check >"$LOG/rustfmt" 2>&1; then
  echo "Rust: ok"
  passed=$((passed + 1))
else
  head -n 40 "$LOG/rustfmt"
  echo "Rust: run cargo fmt --all"
  failed=$((failed + 1))
fi

section "clippy"
# The lint levels come from the workspace's Cargo.toml. Three runs, one
# result: every target with every feature; the runtime without std; and
# again under RUSTC_BOOTSTRAP=1, where derived errors get `provide`.
# Clippy's builds live in their own target folders: in the shared ones they
# would replace the tests' builds of both crates.
: >"$LOG/clippy"
clippy_ok=1
CARGO_TARGET_DIR=target/clippy cargo clippy --workspace --all-targets --all-features -j"$JOBS" -- -D warnings \
  >>"$LOG/clippy" 2>&1 || clippy_ok=0
CARGO_TARGET_DIR=target/clippy cargo clippy -p faultrix --lib --no-default-features -j"$JOBS" -- -D warnings \
  >>"$LOG/clippy" 2>&1 || clippy_ok=0
RUSTC_BOOTSTRAP=1 CARGO_TARGET_DIR=target/clippy-bootstrap cargo clippy --workspace --all-targets --all-features \
  -j"$JOBS" -- -D warnings >>"$LOG/clippy" 2>&1 || clippy_ok=0
if [ "$clippy_ok" -eq 1 ]; then
  echo "ok"
  passed=$((passed + 1))
else
  grep -vE '^ *(Compiling|Checking|Finished|Blocking) ' "$LOG/clippy" | head -n 60
  echo "clippy found the warnings above"
  failed=$((failed + 1))
fi

echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
