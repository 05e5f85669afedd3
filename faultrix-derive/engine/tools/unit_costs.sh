#!/usr/bin/env bash
# Regenerates engine/unit_costs.txt, the table build.rs reads to split the
# engine into unity units of equal compile cost.
#
#   faultrix-derive/engine/tools/unit_costs.sh [RUNS]    (honours CXX and CXXFLAGS)
#
# RUNS (default 3) only matters without `perf` and valgrind, see below.
#
# Run it after changing the engine's sources or build.rs's optimisation level,
# and commit the table. A source missing from the table still builds: build.rs
# estimates it from its size.
#
# What a figure means: the compile cost of the source alone, with build.rs's
# flags, minus the cost of a twin file that holds only the source's #include
# lines, in the same order. Why this measure:
# - In a unity unit the headers are parsed once for all the files of the
#   unit, so a file's share of the unit is its own parsing and code
#   generation. The twin pays exactly the part that the unit shares.
# - Compile cost is counted in instructions the compiler executes (`perf
#   stat`), converted to milliseconds at the CPU time per instruction that
#   the whole run measured. On a shared machine the CPU time of one compile
#   varies from run to run by more than many of the differences measured
#   here; instruction counts repeat within a percent and follow CPU time
#   closely for one compiler and one set of flags. Where `perf` cannot count
#   (no hardware counters, as in many virtual machines), valgrind's callgrind
#   counts them instead: each compile under it is about fifty times slower,
#   so those compiles run side by side (the counts do not depend on the
#   load), and the CPU time per instruction comes from one plain compile of
#   each file, one after the other. Without either, the script falls back to
#   CPU time (user + sys), the lowest of RUNS runs of each compile, since
#   noise only ever adds time.
# What it cannot see: an inline function or template instantiation that two
# files of one unit both use is generated once in the unit but counted for
# both files here. The figures are therefore a little high for files that
# share a lot; what build.rs needs from them is how files compare with each
# other, which this keeps.
set -euo pipefail
# A failed compile inside $(...) must stop the script too.
shopt -s inherit_errexit
RUNS=${1:-3}
ENGINE=$(cd "$(dirname "$0")/.." && pwd)
BUILD_RS="$ENGINE/../build.rs"
TABLE="$ENGINE/unit_costs.txt"
# In words, so that CXX may carry a launcher ("ccache g++").
read -r -a CXX_WORDS <<<"${CXX:-c++}"
# The optimisation level is build.rs's constant, so the table follows it.
OPT=$(sed -n 's/^const OPT_FLAG: &str = "\(.*\)";.*/\1/p' "$BUILD_RS")
[ -n "$OPT" ] || { echo "cannot find OPT_FLAG in $BUILD_RS" >&2; exit 2; }
# The rest of build.rs's GNU_FLAGS, user flags last as there.
FLAGS=(-std=c++20 -fPIC "$OPT" -DNDEBUG -c -I "$ENGINE")
read -r -a USER_FLAGS <<<"${CXXFLAGS:-}"
FLAGS+=("${USER_FLAGS[@]}")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT

if perf stat -x, -e instructions:u -o "$W/probe" true 2>/dev/null && grep -q '^[0-9]' "$W/probe"; then
  MODE=instructions
  RUNS=1  # instruction counts repeat: one run of each compile is enough
elif command -v valgrind >/dev/null; then
  MODE=callgrind
  RUNS=1
else
  MODE=cpu
fi
# Side-by-side callgrind runs: half the machine, at least one.
PARALLEL=$(($(nproc 2>/dev/null || echo 2) / 2))
[ "$PARALLEL" -ge 1 ] || PARALLEL=1

counted() { # source file, callgrind output prefix -> instructions of one compile under callgrind
  valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$2.%p" \
    "${CXX_WORDS[@]}" "${FLAGS[@]}" -o "$2.o" "$1" >/dev/null 2>"$2.err" || {
    echo "compile failed: ${CXX_WORDS[*]} ${FLAGS[*]} $1" >&2; cat "$2.err" >&2; return 1; }
  # Every process of the compile (driver, compiler proper, assembler).
  cat "$2".[0-9]* | awk '/^summary:/ { s += $2 } END { printf "%.0f\n", s }'
}

compile() { # source file -> "<instructions> <cpu ms>" of one compile (instructions 0 in cpu mode)
  local TIMEFORMAT='%3U %3S' t
  if [ "$MODE" = callgrind ]; then
    # The count was taken beforehand (see below); this run gives the time.
    t=$({ time "${CXX_WORDS[@]}" "${FLAGS[@]}" -o "$W/out.o" "$1" >/dev/null 2>"$W/err"; } 2>&1) || {
      echo "compile failed: ${CXX_WORDS[*]} ${FLAGS[*]} $1" >&2; cat "$W/err" >&2; exit 1; }
    awk -v t="$t" -v i="$(cat "$W/count/$(echo "$1" | tr / _)")" 'BEGIN { split(t, a, " "); printf "%s %.0f\n", i, (a[1] + a[2]) * 1000 }'
  elif [ "$MODE" = instructions ]; then
    t=$({ time perf stat -x, -e instructions:u -o "$W/count" "${CXX_WORDS[@]}" "${FLAGS[@]}" -o "$W/out.o" "$1" >/dev/null 2>"$W/err"; } 2>&1) || {
      echo "compile failed: ${CXX_WORDS[*]} ${FLAGS[*]} $1" >&2; cat "$W/err" >&2; exit 1; }
    awk -F, -v t="$t" '/instructions/ { split(t, a, " "); printf "%.0f %.0f\n", $1, (a[1] + a[2]) * 1000 }' "$W/count"
  else
    t=$({ time "${CXX_WORDS[@]}" "${FLAGS[@]}" -o "$W/out.o" "$1" >/dev/null 2>"$W/err"; } 2>&1) || {
      echo "compile failed: ${CXX_WORDS[*]} ${FLAGS[*]} $1" >&2; cat "$W/err" >&2; exit 1; }
    awk -v t="$t" 'BEGIN { split(t, a, " "); printf "0 %d\n", (a[1] + a[2]) * 1000 + 0.5 }'
  fi
}

lowest() { # source file -> the run of RUNS with the lowest CPU time
  local best="" run r
  for ((r = 0; r < RUNS; r++)); do
    run=$(compile "$1")
    if [ -z "$best" ] || [ "${run#* }" -lt "${best#* }" ]; then best=$run; fi
  done
  echo "$best"
}

# The folders build.rs globs (ENGINE_DIRS, then TOOL_DIRS, which only the
# `expand` feature compiles), in the same order.
sources=()
for dir in base tokens syntax derive bridge host expand_tool; do
  for f in "$ENGINE/$dir"/*.cpp; do
    [ -e "$f" ] && sources+=("${f#"$ENGINE"/}")
  done
done
[ ${#sources[@]} -gt 0 ] || { echo "no engine sources under $ENGINE" >&2; exit 2; }

for src in "${sources[@]}"; do
  # The twin keeps the source's name (in its own folder) so that nothing but
  # the code after the includes differs, and the conditions around them (a
  # header included for one compiler only). A `.def` file is a list the
  # source expands in place (parse_state.def): it is the source's own code,
  # and outside that place it would not compile.
  mkdir -p "$W/twin/$(dirname "$src")"
  grep -E '^[[:space:]]*#[[:space:]]*(include|if|ifdef|ifndef|elif|else|endif)([^[:alnum:]_]|$)' "$ENGINE/$src" |
    grep -vE '\.def[">]' >"$W/twin/$src" || true
done

if [ "$MODE" = callgrind ]; then
  # Every count first, PARALLEL at a time; a file per compile.
  mkdir -p "$W/count" "$W/cg"
  running=0
  for file in "${sources[@]/#/$ENGINE/}" "${sources[@]/#/$W/twin/}"; do
    key=$(echo "$file" | tr / _)
    ( counted "$file" "$W/cg/$key" >"$W/count/$key" || echo failed >"$W/count/$key.failed" ) &
    running=$((running + 1))
    if [ "$running" -ge "$PARALLEL" ]; then wait -n || true; running=$((running - 1)); fi
  done
  wait
  if compgen -G "$W/count/*.failed" >/dev/null; then exit 1; fi
  echo "counted ${#sources[@]} sources and their twins" >&2
fi

# One line per source: name, then instructions and CPU ms alone and as a twin.
: >"$W/raw"
for src in "${sources[@]}"; do
  twin="$W/twin/$src"
  # Assignments, so that a failed compile stops the script.
  whole=$(lowest "$ENGINE/$src")
  headers=$(lowest "$twin")
  echo "$src $whole $headers" >>"$W/raw"
  echo "measured $src" >&2
done

{
  echo "# Compile cost of each engine source inside a unity unit, in milliseconds:"
  echo "# the source compiled alone minus a file of only its #include lines."
  echo "# build.rs balances its units with these figures. Regenerate with"
  echo "# engine/tools/unit_costs.sh after changing the sources or the flags."
  echo "# $("${CXX_WORDS[@]}" --version | head -n 1), flags: -std=c++20 -fPIC $OPT -DNDEBUG${CXXFLAGS:+ $CXXFLAGS}; measured by $MODE"
  awk -v mode="$MODE" '
    { name[NR] = $1; wi[NR] = $2; wc[NR] = $3; ti[NR] = $4; tc[NR] = $5; ci += $2 + $4; cc += $3 + $5 }
    END {
      # Milliseconds per instruction over every compile of the run.
      counted = mode != "cpu"
      rate = (counted && ci > 0) ? cc / ci : 0
      for (i = 1; i <= NR; i++) {
        own = counted ? (wi[i] - ti[i]) * rate : wc[i] - tc[i]
        # A file that adds nothing measurable still costs something to the unit.
        own = int(own + 0.5); if (own < 1) own = 1
        total += own
        print name[i], own
        printf "%-28s %6d ms\n", name[i], own > "/dev/stderr"
      }
      printf "%d sources, %d ms in all\n", NR, total > "/dev/stderr"
    }' "$W/raw"
} >"$W/table"
mv "$W/table" "$TABLE"
echo "wrote $TABLE" >&2
