#!/usr/bin/env bash
# Regenerates engine/unit_costs.txt, the table build.rs reads to split the
# engine into unity units of equal compile cost.
#
#   faultrix-derive/engine/tools/unit_costs.sh [RUNS]    (honours CXX and CXXFLAGS)
#
# RUNS (default 3) only matters without `perf`, see below.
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
#   closely for one compiler and one set of flags. Without `perf`, the script
#   falls back to CPU time (user + sys), the lowest of RUNS runs of each
#   compile, since noise only ever adds time.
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
else
  MODE=cpu
fi

compile() { # source file -> "<instructions> <cpu ms>" of one compile (instructions 0 in cpu mode)
  local TIMEFORMAT='%3U %3S' t
  if [ "$MODE" = instructions ]; then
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

# One line per source: name, then instructions and CPU ms alone and as a twin.
: >"$W/raw"
for src in "${sources[@]}"; do
  # The twin keeps the source's name (in its own folder) so that nothing but
  # the code after the includes differs.
  mkdir -p "$W/twin/$(dirname "$src")"
  twin="$W/twin/$src"
  grep -E '^[[:space:]]*#[[:space:]]*include' "$ENGINE/$src" >"$twin" || true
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
      rate = (mode == "instructions" && ci > 0) ? cc / ci : 0
      for (i = 1; i <= NR; i++) {
        own = (mode == "instructions") ? (wi[i] - ti[i]) * rate : wc[i] - tc[i]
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
