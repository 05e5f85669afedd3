#!/usr/bin/env bash
# What the derive costs a user's `cargo check`: a generated crate with
# 1,000 derived error types against the same crate with the same types and
# no derives. Dependencies are built once up front; each run touches the
# crate's source and re-checks it alone. Prints the median of RUNS runs.
#
#   faultrix-derive/engine/bench/compile_time.sh [TYPES] [RUNS]   (defaults 1000 and 7)
set -euo pipefail
TYPES=${1:-1000}
RUNS=${2:-7}
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
[ -f "$ROOT/faultrix/Cargo.toml" ] || { echo "cannot find the faultrix crate from $0"; exit 2; }
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT

# Four shapes in turn: a struct with fields in its message and a source, an
# enum with from/shorthand/unit variants, a transparent wrapper, a generic
# struct whose bounds are inferred.
gen() { # with_derives(0|1) -> crate source on stdout
  local d=$1 i
  for ((i = 0; i < TYPES; i++)); do
    case $((i % 4)) in
      0)
        [ "$d" = 1 ] && printf '#[derive(faultrix::Error, Debug)]\n#[error("failed to read {path}: code {code}")]\n' || printf '#[derive(Debug)]\n'
        printf 'pub struct S%d { path: String, code: i32, %s source: std::io::Error }\n' "$i" "$([ "$d" = 1 ] && echo '#[source]')"
        ;;
      1)
        [ "$d" = 1 ] && printf '#[derive(faultrix::Error, Debug)]\n' || printf '#[derive(Debug)]\n'
        if [ "$d" = 1 ]; then
          printf 'pub enum E%d { #[error("io")] Io(#[from] std::io::Error), #[error("parse {0:?} at {1}")] Parse(String, usize), #[error("unit")] Unit }\n' "$i"
        else
          printf 'pub enum E%d { Io(std::io::Error), Parse(String, usize), Unit }\n' "$i"
        fi
        ;;
      2)
        [ "$d" = 1 ] && printf '#[derive(faultrix::Error, Debug)]\n#[error(transparent)]\n' || printf '#[derive(Debug)]\n'
        printf 'pub struct T%d(%s std::fmt::Error);\n' "$i" "$([ "$d" = 1 ] && echo '#[from]')"
        ;;
      3)
        [ "$d" = 1 ] && printf '#[derive(faultrix::Error, Debug)]\n#[error("bad value {value}")]\n' || printf '#[derive(Debug)]\n'
        printf 'pub struct G%d<T> { value: T }\n' "$i"
        ;;
    esac
  done
}

setup() { # dir with_derives
  mkdir -p "$1/src"
  cat >"$1/Cargo.toml" <<TOML
[package]
name = "bench-$(basename "$1")"
version = "0.0.0"
edition = "2021"
publish = false
[dependencies]
faultrix = { path = "$ROOT/faultrix" }
[workspace]
TOML
  gen "$2" >"$1/src/lib.rs"
  (cd "$1" && cargo check -q 2>&1) || { echo "cargo check failed in $1"; exit 1; }
}

check_once() { # dir -> seconds
  touch "$1/src/lib.rs"
  local s e
  s=$(date +%s.%N)
  (cd "$1" && cargo check -q >/dev/null 2>&1)
  e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f\n", e - s }'
}

median() { sort -n | awk '{ a[NR] = $1 } END { m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; printf "%.3f", m }'; }

export CARGO_TARGET_DIR="$W/target"
setup "$W/with" 1
setup "$W/without" 0
with=()
without=()
for ((r = 0; r < RUNS; r++)); do
  without+=("$(check_once "$W/without")")
  with+=("$(check_once "$W/with")")
done
mw=$(printf '%s\n' "${with[@]}" | median)
mo=$(printf '%s\n' "${without[@]}" | median)
echo "cargo check of a crate with $TYPES error types, median of $RUNS runs (seconds):"
echo "  without derives: $mo   (runs: ${without[*]})"
echo "  with derives:    $mw   (runs: ${with[*]})"
awk -v w="$mw" -v o="$mo" -v n="$TYPES" 'BEGIN { printf "  cost of the derives: %.3f s, %.3f ms per derive\n", w - o, (w - o) * 1000 / n }'
