#!/usr/bin/env bash
# The macro round trip per type in instructions: callgrind of the rustc
# command that checks each crate of corpus.sh's per-type corpus (derive,
# its expansion as source, hand-written, syn parse-only derive), and inside
# the derive crate the cost of the derive's parts. bench/README.md explains
# every figure.
#
#   bench/roundtrip.sh [--corpus DIR] [--types N] [--keep]
#
# Run from the project root; it measures whatever faultrix/ it finds there.
#   --corpus DIR  measures the crates of a corpus that `bench/corpus.sh
#                 --keep` left in DIR, instead of making one
#   --types N     error types in the corpus it makes (default 1000)
#   --keep        keeps the corpus it made, and the callgrind profiles
#
# Without --corpus it makes the crates with `bench/corpus.sh 1 --type-runs 1
# --sizes 1000 --keep` (half a minute). The four callgrind runs go in
# parallel, a minute or two together. Needs valgrind and python3.

# The braces make bash read the whole script before running it, so that
# switching branches or editing this file during a run does not change it.
{
set -euo pipefail

CORPUS=
TYPES=1000
KEEP=0
while [ $# -gt 0 ]; do
  case $1 in
    --corpus) CORPUS=$2; shift ;;
    --types) TYPES=$2; shift ;;
    --keep) KEEP=1 ;;
    -h | --help) sed -n '2,/^$/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument: $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done
[[ $TYPES =~ ^[1-9][0-9]*$ ]] || { echo "not a positive number: $TYPES" >&2; exit 2; }
[ -f faultrix/Cargo.toml ] || { echo "run from the project root (faultrix/Cargo.toml not found)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 2; }

if [ -z "$CORPUS" ]; then
  echo "making the per-type corpus: bench/corpus.sh 1 --type-runs 1 --sizes 1000 --types $TYPES --keep"
  log=$(mktemp)
  made=0
  bash bench/corpus.sh 1 --type-runs 1 --sizes 1000 --types "$TYPES" --keep >"$log" 2>&1 || made=$?
  # corpus.sh names the folder it kept, also when it failed.
  CORPUS=$(sed -n 's/^corpus kept in //p' "$log")
  if [ "$KEEP" = 1 ]; then
    trap 'echo "corpus and profiles kept in $CORPUS"' EXIT
  elif [ -n "$CORPUS" ]; then
    trap 'rm -rf "$CORPUS"' EXIT
  fi
  if [ "$made" != 0 ] || [ -z "$CORPUS" ]; then
    tail -n 40 "$log" >&2
    rm -f "$log"
    echo "corpus.sh failed" >&2
    exit 1
  fi
  rm -f "$log"
fi
trap 'exit 130' INT TERM
C=$CORPUS/corpus
CRATES=(types_derive types_expanded types_hand types_syn)
for k in "${CRATES[@]}"; do
  [ -f "$C/$k/src/lib.rs" ] || { echo "$C/$k/src/lib.rs not found: not a corpus kept by corpus.sh" >&2; exit 2; }
done
OUT=$CORPUS/roundtrip
mkdir -p "$OUT"

# The same environment as corpus.sh's checks: stable compiler as users have
# it, no incremental compilation.
unset CARGO_BUILD_TARGET_DIR RUSTC_BOOTSTRAP
export CARGO_INCREMENTAL=0 CARGO_TARGET_DIR=$CORPUS/target

# One verbose check of the four crates prints the rustc command of each.
for k in "${CRATES[@]}"; do touch "$C/$k/src/lib.rs"; done
packages=()
for k in "${CRATES[@]}"; do packages+=(-p "$k"); done
(cd "$C" && cargo check -v "${packages[@]}") >"$OUT/check.log" 2>&1 ||
  { tail -n 40 "$OUT/check.log" >&2; exit 1; }

cat >"$OUT/roundtrip.py" <<'PY'
"""Reads rustc commands from cargo's verbose log, and callgrind profiles."""
import collections
import re
import shlex
import sys


def command(log, crate):
    """The environment and argv of the rustc run that checked `crate`, as
    cargo -v prints it (leading NAME=value words are the environment)."""
    for line in open(log):
        m = re.match(r"\s*Running `(.*)`$", line)
        if m and re.search(r"--crate-name " + re.escape(crate) + r"\b", m.group(1)):
            words = shlex.split(m.group(1))
            env = 0
            while env < len(words) and re.match(r"[A-Za-z_][A-Za-z0-9_]*=", words[env]):
                env += 1
            return words[:env], words[env:]
    raise SystemExit(f"cargo check -v did not run rustc for {crate}")


def profile(path):
    """Total instructions of a callgrind profile, and the instructions of the
    calls from each function to each other function (inclusive)."""
    names, arcs, total, positions = {}, collections.Counter(), None, 1
    caller = callee = None
    call_cost_next = False
    for line in open(path):
        if call_cost_next:
            fields = line.split()
            arcs[caller, callee] += int(fields[positions]) if len(fields) > positions else 0
            call_cost_next = False
        elif line.startswith(("fn=", "cfn=")):
            key, _, rest = line.rstrip("\n").partition("=")
            # Compressed names: "(id) name" the first time, "(id)" after.
            m = re.match(r"\((\d+)\)(?: (.*))?$", rest)
            if m:
                if m.group(2) is not None:
                    names[m.group(1)] = m.group(2)
                rest = names[m.group(1)]
            if key == "fn":
                caller = rest
            else:
                callee = rest
        elif line.startswith("calls="):
            call_cost_next = True
        elif line.startswith("positions:"):
            positions = len(line.split()) - 1
        elif line.startswith(("summary:", "totals:")):
            total = int(line.split()[1])
    if total is None:
        raise SystemExit(f"{path}: no total in the profile")
    return total, arcs


def inclusive(arcs, name):
    """Instructions in calls to the function `name` (a C++ name may be given
    without its parameter list) from other functions, or None if none."""
    def matches(fn):
        return fn == name or fn.startswith(name + "(")
    costs = [c for (caller, callee), c in arcs.items() if matches(callee) and not matches(caller)]
    return sum(costs) if costs else None


# What the derive entry is made of: (label, function, indent). Names are
# the demangled symbols; a part renamed in the tree shows as "not found".
PARTS = [
    ("the derive entry, derive_error", "faultrix_derive::derive_error", 0),
    ("Rust encoder walk, Encoder::walk", "faultrix_derive::Encoder::walk", 1),
    ("the engine, faultrix_engine_expand", "faultrix_engine_expand", 1),
    ("of it the derive, fx::derive_error", "fx::derive_error", 2),
    ("of it the output encoder, fx::wire::encode_output", "fx::wire::encode_output", 2),
    ("Rust decoder, decode", "faultrix_derive::decode", 1),
    ("of it ts_concat_trees (trees handed to rustc)", "<proc_macro::bridge::Methods>::ts_concat_trees", 2),
    ("of it ts_concat_streams (streams joined)", "<proc_macro::bridge::Methods>::ts_concat_streams", 2),
    ("of it TokenStream::from_str (text records)",
     "<proc_macro::TokenStream as core::str::traits::FromStr>::from_str", 2),
]


def report(out, types):
    def millions(x):
        return f"{x / 1e6:10,.1f}"
    totals, arcs = {}, None
    print(f"\nrustc checking each crate of the {types}-type corpus, whole process, callgrind,"
          " M instructions")
    for crate, label in [("derive", "(a) derive"), ("expanded", "(b) its expansion as source"),
                         ("hand", "(c) hand-written"), ("syn", "(d) syn parse-only")]:
        totals[crate], crate_arcs = profile(f"{out}/types_{crate}.callgrind")
        if crate == "derive":
            arcs = crate_arcs
        print(f"  {label:42} {millions(totals[crate])}")
    ab = (totals["derive"] - totals["expanded"]) / types
    dc = (totals["syn"] - totals["hand"]) / types
    bc = (totals["expanded"] - totals["hand"]) / types
    print(f"  {'a - b per type, the macro round trip':42} {ab / 1e6:10.3f}")
    print(f"  {'d - c per type, the syn parse-only derive':42} {dc / 1e6:10.3f}")
    print(f"  {'b - c per type, checking the generated code':42} {bc / 1e6:10.3f}")
    ratio = f"{ab / dc:.2f}" if dc > 0 else "n/a"
    print(f"  {'(a - b) / (d - c)':42} {ratio:>10}")
    print(f"\nInside (a), inclusive, M instructions for {types} derives")
    for label, name, indent in PARTS:
        cost = inclusive(arcs, name)
        text = millions(cost) if cost is not None else "not found".rjust(10)
        print(f"  {'  ' * indent + label:54} {text}")


if __name__ == "__main__":
    if sys.argv[1] == "command":
        env, argv = command(sys.argv[2], sys.argv[3])
        print("\0".join(["env", *env, "--", *argv]), end="")
    else:
        report(sys.argv[2], int(sys.argv[3]))
PY
py() { python3 "$OUT/roundtrip.py" "$@"; }

types=$(grep -c 'derive(faultrix::Error' "$C/types_derive/src/lib.rs")
echo "callgrind of rustc for ${CRATES[*]} ($types types), in parallel"
pids=()
for k in "${CRATES[@]}"; do
  mapfile -d '' -t cmd < <(py command "$OUT/check.log" "$k")
  # env NAME=value... -- rustc args: valgrind goes between the two.
  split=0
  while [ "${cmd[$split]}" != -- ]; do split=$((split + 1)); done
  (cd "$C" && "${cmd[@]:0:split}" valgrind --tool=callgrind --callgrind-out-file="$OUT/$k.callgrind" \
    "${cmd[@]:split+1}" >"$OUT/$k.log" 2>&1) &
  pids+=($!)
done
# Every run is waited for before any failure is reported, so none is left
# running when the corpus is removed.
failed=0
for i in "${!CRATES[@]}"; do
  wait "${pids[$i]}" || { tail -n 20 "$OUT/${CRATES[$i]}.log" >&2; echo "rustc failed for ${CRATES[$i]}" >&2; failed=1; }
done
[ "$failed" = 0 ] || exit 1
py report "$OUT" "$types"
exit
}
