#!/usr/bin/env bash
# Compile-time corpus of faultrix: what the derive costs in a user's
# `cargo check`, next to the same error types with hand-written impls, next
# to faultrix's own expansion compiled as ordinary source, and next to a
# derive that only parses its input with syn (the floor of derives built on
# the usual Rust parsing libraries). bench/README.md explains every figure.
#
#   bench/corpus.sh [RUNS] [--yardstick] [--types N] [--type-runs K]
#                   [--sizes "N ..."] [--big-runs K] [--keep]
#
# Run from the project root (the folder holding faultrix/); it measures
# whatever faultrix/ it finds there.
#   RUNS          rounds (default 5). In each round every case of a corpus is
#                 checked once, in an order that rotates from round to round,
#                 so a load change on a shared machine hits all cases alike.
#   --types N     error types in the per-type corpus (default 1000)
#   --type-runs K rounds of the per-type corpus (default 3 x RUNS: its rounds
#                 take seconds, and the syn floor it divides by is small)
#   --sizes "..." variants of the growth enum (default "1000 5000 10000 50000")
#   --big-runs K  rounds for growth sizes above 10,000 variants (default 1:
#                 one check of a 50,000-variant enum takes minutes)
#   --yardstick   also runs ../shared/bench/yardstick.sh RUNS at -j2 and -j8
#                 (cold build against the syn + quote + proc-macro2 floor;
#                 YARDSTICK_SH=path runs another copy)
#   --keep        keeps the temporary folder (crates, expansions, logs)
#
# Every check touches the crate's source and runs with CARGO_INCREMENTAL=0,
# so only that crate is re-checked; dependencies are built once per target
# folder. Needs cargo, python3, and Debian's packaged syn 1, quote and
# proc-macro2 sources (installed with apt-get if missing), used as a local
# directory source: no registry is contacted.

# The braces make bash read the whole script before running it, so that
# switching branches or editing this file during a run does not change it.
{
set -euo pipefail

RUNS=5
TYPES=1000
SIZES="1000 5000 10000 50000"
BIG_RUNS=1
TYPE_RUNS=
YARDSTICK=0
KEEP=0
while [ $# -gt 0 ]; do
  case $1 in
    --yardstick) YARDSTICK=1 ;;
    --keep) KEEP=1 ;;
    --types) TYPES=$2; shift ;;
    --sizes) SIZES=$2; shift ;;
    --big-runs) BIG_RUNS=$2; shift ;;
    --type-runs) TYPE_RUNS=$2; shift ;;
    -h | --help) sed -n '2,/^$/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    [0-9]*) RUNS=$1 ;;
    *) echo "unknown argument: $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done
TYPE_RUNS=${TYPE_RUNS:-$((3 * RUNS))}
# shellcheck disable=SC2086 # SIZES is a list of words
for n in "$RUNS" "$TYPES" "$TYPE_RUNS" "$BIG_RUNS" $SIZES; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "not a positive number: $n" >&2; exit 2; }
done
[ "$TYPES" -ge 4 ] || { echo "--types needs at least 4 (one of each shape)" >&2; exit 2; }

PROJECT=$(pwd)
[ -f "$PROJECT/faultrix/Cargo.toml" ] || { echo "run from the project root (faultrix/Cargo.toml not found)" >&2; exit 2; }
YARDSTICK_SH=${YARDSTICK_SH:-$PROJECT/../shared/bench/yardstick.sh}
if [ "$YARDSTICK" = 1 ] && [ ! -f "$YARDSTICK_SH" ]; then
  echo "yardstick not found at $YARDSTICK_SH (set YARDSTICK_SH)" >&2
  exit 2
fi
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 2; }
if ! ls -d /usr/share/cargo/registry/syn-1* /usr/share/cargo/registry/quote-1* \
  /usr/share/cargo/registry/proc-macro2-1* >/dev/null 2>&1; then
  echo "installing Debian's syn, quote and proc-macro2 sources (the parse-only baseline)"
  apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    librust-syn-dev librust-quote-dev librust-proc-macro2-dev >/dev/null
fi

W=$(mktemp -d)
if [ "$KEEP" = 1 ]; then
  trap 'echo "corpus kept in $W"' EXIT
else
  trap 'rm -rf "$W"' EXIT
fi
trap 'exit 130' INT TERM
# Checks run on the stable compiler as users have it; only the commands
# that need unstable flags set RUSTC_BOOTSTRAP.
unset CARGO_BUILD_TARGET_DIR RUSTC_BOOTSTRAP
export CARGO_INCREMENTAL=0
C=$W/corpus
mkdir -p "$C/.cargo" "$W/times"

# shellcheck disable=SC2086
read -r -a SIZE_LIST <<<"$(printf '%s\n' $SIZES | sort -n -u | tr '\n' ' ')"
# The two sizes whose macro expansion times are compared.
if [[ " ${SIZE_LIST[*]} " == *" 5000 "* && " ${SIZE_LIST[*]} " == *" 50000 "* ]]; then
  TP_SMALL=5000 TP_LARGE=50000
else
  TP_SMALL=${SIZE_LIST[$(((${#SIZE_LIST[@]} - 1) / 2))]} TP_LARGE=${SIZE_LIST[-1]}
fi
TP_SIZES=("$TP_SMALL")
[ "$TP_LARGE" != "$TP_SMALL" ] && TP_SIZES+=("$TP_LARGE")

# Checks use TARGET. Expansion dumps and -Z time-passes need RUSTC_BOOTSTRAP,
# and the derive's build script reruns (and probes the compiler anew) when it
# changes, so they get their own folder. RUSTC_BOOTSTRAP names the crates
# that may use unstable flags instead of being "1": the build script's probe
# then sees a stable compiler, and both folders generate the same code.
TARGET=$W/target
BOOT_TARGET=$W/target-bootstrap
BOOT_CRATES=types_derive
for s in "${TP_SIZES[@]}"; do BOOT_CRATES+=",grow_derive_$s,grow_expanded_$s,grow_hand_$s"; done

# --- generators, expansion splitter, statistics ------------------------------
cat >"$W/corpus.py" <<'PY'
"""Writes the corpus crates' sources, turns rustc's expansion dump into
source, reads -Z time-passes output, and prints the report."""
import json
import os
import re
import statistics
import sys

HELPERS = {"error", "source", "from", "backtrace"}


def per_type(flavour, count):
    """Crate source with `count` error types, four shapes in turn.

    derive: #[derive(faultrix::Error, Debug)] and the helper attributes.
    hand:   #[derive(Debug)] and the impls a careful user writes by hand.
    syn:    the syn parse-only derive beside Debug, the helper attributes of
            `derive`, and the impls of `hand`.
    """
    attrs = flavour in ("derive", "syn")
    derives = {"derive": "faultrix::Error, Debug", "hand": "Debug",
               "syn": "Debug, syn_parse_only::ParseOnly"}[flavour]

    def a(text):
        return text + " " if attrs else ""

    out = [] if flavour == "derive" else ["use std::error::Error as _;", "use std::fmt;"]
    for i in range(count):
        shape = i % 4
        out.append(f"#[derive({derives})]")
        if shape == 0:
            # Fields in the message, and a source.
            out.append(a('#[error("failed to read {path}: code {code}")]'))
            out.append(f"pub struct S{i} {{ path: String, code: i32, {a('#[source]')}source: std::io::Error }}")
            impls = f"""
impl fmt::Display for S{i} {{
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {{
        write!(f, "failed to read {{}}: code {{}}", self.path, self.code)
    }}
}}
impl std::error::Error for S{i} {{
    fn source(&self) -> Option<&(dyn std::error::Error + 'static)> {{
        Some(&self.source)
    }}
}}"""
        elif shape == 1:
            # A conversion, a message with positional fields, a unit variant.
            io, parse, unit = a('#[error("io")]'), a('#[error("parse {0:?} at {1}")]'), a('#[error("unit")]')
            out.append(f"pub enum E{i} {{ {io}Io({a('#[from]')}std::io::Error), "
                       f"{parse}Parse(String, usize), {unit}Unit }}")
            impls = f"""
impl fmt::Display for E{i} {{
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {{
        match self {{
            E{i}::Io(_) => f.write_str("io"),
            E{i}::Parse(text, at) => write!(f, "parse {{:?}} at {{}}", text, at),
            E{i}::Unit => f.write_str("unit"),
        }}
    }}
}}
impl std::error::Error for E{i} {{
    fn source(&self) -> Option<&(dyn std::error::Error + 'static)> {{
        match self {{
            E{i}::Io(e) => Some(e),
            _ => None,
        }}
    }}
}}
impl From<std::io::Error> for E{i} {{
    fn from(e: std::io::Error) -> Self {{
        E{i}::Io(e)
    }}
}}"""
        elif shape == 2:
            # A transparent wrapper.
            out.append(a("#[error(transparent)]"))
            out.append(f"pub struct T{i}({a('#[from]')}std::fmt::Error);")
            impls = f"""
impl fmt::Display for T{i} {{
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {{
        fmt::Display::fmt(&self.0, f)
    }}
}}
impl std::error::Error for T{i} {{
    fn source(&self) -> Option<&(dyn std::error::Error + 'static)> {{
        self.0.source()
    }}
}}
impl From<std::fmt::Error> for T{i} {{
    fn from(e: std::fmt::Error) -> Self {{
        T{i}(e)
    }}
}}"""
        else:
            # A generic struct: the derive infers the Display bound.
            out.append(a('#[error("bad value {value}")]'))
            out.append(f"pub struct G{i}<T> {{ value: T }}")
            impls = f"""
impl<T: fmt::Display> fmt::Display for G{i}<T> {{
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {{
        write!(f, "bad value {{}}", self.value)
    }}
}}
impl<T: fmt::Debug + fmt::Display> std::error::Error for G{i}<T> {{}}"""
        if flavour != "derive":
            out.append(impls.lstrip("\n"))
    return "\n".join(line.rstrip() for line in out if line) + "\n"


def growth(flavour, count):
    """One enum of `count` variants, five shapes in turn: a tuple variant with
    a `{0}` message, a struct variant with named placeholders, a unit
    variant, and two variants whose source is a field (one named `source`,
    one marked `#[source]`) rather than a conversion."""
    derive = flavour == "derive"
    out = [f"#[derive({'faultrix::Error, ' if derive else ''}Debug)]", "pub enum Big {"]
    fmt_arms, source_arms = [], []
    for i in range(count):
        shape = i % 5
        if shape == 0:
            msg, variant = f"variant {i}: {{0}}", f"V{i}(String)"
            fmt_arms.append(f'Big::V{i}(text) => write!(f, "variant {i}: {{text}}"),')
        elif shape == 1:
            msg, variant = f"record {i}: {{id}} in {{name}}", f"V{i} {{ id: u32, name: String }}"
            fmt_arms.append(f'Big::V{i} {{ id, name }} => write!(f, "record {i}: {{id}} in {{name}}"),')
        elif shape == 2:
            msg, variant = f"unit {i}", f"V{i}"
            fmt_arms.append(f'Big::V{i} => f.write_str("unit {i}"),')
        elif shape == 3:
            msg, variant = f"cannot read {{path}} ({i})", f"V{i} {{ path: String, source: std::io::Error }}"
            fmt_arms.append(f'Big::V{i} {{ path, .. }} => write!(f, "cannot read {{path}} ({i})"),')
            source_arms.append(f"Big::V{i} {{ source, .. }} => Some(source),")
        else:
            marker = "#[source] " if derive else ""
            msg, variant = f"bad number {{0:?}} ({i})", f"V{i}(String, {marker}std::num::ParseIntError)"
            fmt_arms.append(f'Big::V{i}(text, _) => write!(f, "bad number {{text:?}} ({i})"),')
            source_arms.append(f"Big::V{i}(_, e) => Some(e),")
        out.append(f'    #[error("{msg}")] {variant},' if derive else f"    {variant},")
    out.append("}")
    if not derive:
        out += ["impl std::fmt::Display for Big {",
                "    fn fmt(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {",
                "        match self {"]
        out += ["            " + arm for arm in fmt_arms]
        out += ["        }", "    }", "}",
                "impl std::error::Error for Big {",
                "    fn source(&self) -> Option<&(dyn std::error::Error + 'static)> {",
                "        match self {"]
        out += ["            " + arm for arm in source_arms]
        out += ["            _ => None,", "        }", "    }", "}"]
    return "\n".join(out) + "\n"


# Rust tokens, roughly: enough to find items, groups and attributes in
# rustc's pretty-printed output without being fooled by string contents.
TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<comment>//[^\n]*)
  | (?P<str>b?r(?P<hashes>\#*)".*?"(?P=hashes) | b?"(?:[^"\\]|\\.)*")
  | (?P<char>b?'(?:[^'\\\n]|\\[^\n][^'\n]*)')
  | (?P<lifetime>'\w+)
  | (?P<word>\w+)
  | (?P<punct>.)
""", re.S | re.X)


def tokens(text, pos=0):
    """(text, start, end) of each token from `pos` on, spaces and comments skipped."""
    for m in TOKEN.finditer(text, pos):
        if m.lastgroup not in ("space", "comment"):
            yield m.group(), m.start(), m.end()


def group_end(text, open_at):
    """Index just past the group that opens at text[open_at]."""
    depth = 0
    for tok, _, end in tokens(text, open_at):
        if tok in ("(", "[", "{"):
            depth += 1
        elif tok in (")", "]", "}"):
            depth -= 1
            if depth == 0:
                return end
    raise SystemExit("unbalanced group in the expansion")


def items(text):
    """Top-level items of a crate's source, each with its attributes. An
    item ends at a top-level `;`, or at a top-level `}` unless a `;`
    follows (`const _: () = { ... };`)."""
    depth, start, brace_end = 0, None, None
    for tok, s, e in tokens(text):
        if brace_end is not None:
            if tok == ";":
                yield text[start:e]
                start, brace_end = None, None
                continue
            yield text[start:brace_end]
            start, brace_end = None, None
        if start is None:
            start = s
        if tok in ("(", "[", "{"):
            depth += 1
        elif tok in (")", "]", "}"):
            depth -= 1
            if depth == 0 and tok == "}":
                brace_end = e
        elif tok == ";" and depth == 0:
            yield text[start:e]
            start = None
    if brace_end is not None:
        yield text[start:brace_end]
    elif start is not None:
        raise SystemExit("the expansion ends inside an item")


def split_attrs(item):
    """The leading attributes (outer and inner) of an item, and the rest."""
    attrs, pos = [], 0
    while True:
        toks = tokens(item, pos)
        first = next(toks, None)
        if first is None or first[0] != "#":
            return attrs, item[pos:].lstrip()
        second = next(toks, None)
        if second is not None and second[0] == "!":
            second = next(toks, None)
        if second is None or second[0] != "[":
            return attrs, item[pos:].lstrip()
        end = group_end(item, second[1])
        attrs.append(item[first[1]:end])
        pos = end


def drop_helper_attrs(item):
    """The item without faultrix's helper attributes, wherever they sit."""
    out, last, pos = [], 0, 0
    while True:
        prev, found = [], None
        for tok in tokens(item, pos):
            if tok[0] in HELPERS and len(prev) == 2 and prev[0][0] == "#" and prev[1][0] == "[":
                found = prev[0][1], group_end(item, prev[1][1])
                break
            prev = (prev + [tok])[-2:]
        if found is None:
            out.append(item[last:])
            return "".join(out)
        out.append(item[last:found[0]])
        last = pos = found[1]


TYPE_DEF = re.compile(r"(pub(\s*\([^)]*\))?\s+)?(struct|enum|union)\b")
BUILTIN_DEBUG = re.compile(r"impl\b[^{]*?::core::fmt::Debug\s+for\b")


def is_impl(rest):
    return rest.startswith(("impl", "unsafe impl"))


def expansion_as_source(dump, types):
    """faultrix's expansion of a derive flavour crate, as ordinary source.

    `dump` is rustc's -Zunpretty=expanded output. Kept: the type definitions,
    without helper attributes and with #[derive(Debug)] put back, and every
    item the faultrix derive wrote. Dropped: the prelude injection, and the
    Debug impls of rustc's own derive (they call unstable formatter helpers,
    so they do not compile as user code; #[derive(Debug)] brings them back).
    Returns the source and the number of impls taken from the derive.
    """
    out = ["// faultrix's expansion of a derive flavour crate, compiled as source.",
           "#![allow(unused_qualifications)]"]
    impls = debug = defs = 0
    for item in items(dump):
        attrs, rest = split_attrs(item)
        if any("prelude_import" in a for a in attrs) or rest.startswith("extern crate std"):
            continue
        if TYPE_DEF.match(rest):
            defs += 1
            lines = drop_helper_attrs(item).strip().splitlines()
            out.append("\n".join(["#[derive(Debug)]"] + [line for line in lines if line.strip()]))
        elif BUILTIN_DEBUG.match(rest) and any("automatically_derived" in a for a in attrs):
            debug += 1
        else:
            impls += is_impl(rest)
            out.append(item.strip())
    if defs != types or debug != types:
        raise SystemExit(f"the expansion has {defs} type definitions and {debug} derived "
                         f"Debug impls, expected {types} of each")
    return "\n".join(out) + "\n", impls


def count_impls(source):
    return sum(is_impl(split_attrs(item)[1]) for item in items(source))


def pass_time(log, name):
    """Seconds on the -Z time-passes line of pass `name`."""
    times = re.findall(r"^time:\s+([0-9.]+);.*\t" + re.escape(name) + r"$", log, re.M)
    if len(times) != 1:
        raise SystemExit(f"expected one `{name}` line in the -Z time-passes output, found {len(times)}")
    return float(times[0])


def report(times_dir):
    cfg = json.load(open(os.path.join(times_dir, "config.json")))

    def runs(case):
        return [float(x) for x in open(os.path.join(times_dir, case)).read().split()]

    med = statistics.median

    def show(case):
        xs = runs(case)
        return f"{med(xs):.3f} ({min(xs):.3f}-{max(xs):.3f})"

    def diff(x, y):
        # Median of the per-round differences: the two cases of one round ran
        # one after the other, so their difference carries less machine drift.
        return med([p - q for p, q in zip(runs(x), runs(y))])

    def verdict(value, goal):
        return "met" if value <= goal else "not met"

    def over(x, y):
        # Tiny corpora can measure a zero or negative denominator.
        return x / y if y > 0 else float("nan")

    n = cfg["types"]
    print(f"\nPer-type corpus: {n} error types. cargo check, seconds, median (min-max) of {cfg['type_runs']} rounds")
    for case, label in [("derive", "(a) #[derive(faultrix::Error)]"),
                        ("expanded", "(b) faultrix's expansion as source"),
                        ("hand", "(c) hand-written impls"),
                        ("syn", "(d) syn parse-only derive + (c)")]:
        print(f"  {label:37} {show('types_' + case)}")
    ac, dc = diff("types_derive", "types_hand"), diff("types_syn", "types_hand")
    ab, bc = diff("types_derive", "types_expanded"), diff("types_expanded", "types_hand")
    for label, d in [("a - c  faultrix over hand-written", ac), ("d - c  syn parse-only derive", dc),
                     ("a - b  macro round trip", ab), ("b - c  checking the generated code", bc)]:
        print(f"  {label:37} {d:7.3f} s, {d * 1000 / n:6.3f} ms per type")
    t2 = over(ab, dc)
    print(f"  target 2: (a - b) / (d - c) = {t2:.2f}")
    targets = [("2", "round trip / syn parse-only, per type", f"{t2:.2f}", "")]

    print(f"\nGrowth: one enum of N variants. cargo check, seconds, median (min-max);"
          f" {cfg['runs']} rounds, {cfg['big_runs']} above 10,000 variants")
    print(f"  {'N':>6}  {'derive':>26}  {'hand-written':>26}  derive/hand")
    ratio = {}
    for s in cfg["sizes"]:
        ratio[s] = over(med(runs(f"grow_derive_{s}")), med(runs(f"grow_hand_{s}")))
        print(f"  {s:>6}  {show(f'grow_derive_{s}'):>26}  {show(f'grow_hand_{s}'):>26}  {ratio[s]:.2f}")
    at = [s for s in cfg["sizes"] if s in (10000, 50000)] or cfg["sizes"][-1:]
    print("  target 4a (at most 1.2): " + ", ".join(f"{ratio[s]:.2f} at {s} ({verdict(ratio[s], 1.2)})" for s in at))
    targets += [("4a", f"cargo check derive / hand, {s} variants", f"{ratio[s]:.2f}", "at most 1.2") for s in at]

    sizes, name = cfg["tp_sizes"], cfg["pass"]
    print(f"\nMacro expansion: `{name}` of -Z time-passes, seconds, median (min-max) of {cfg['runs']} rounds")
    print(f"  {'N':>6}  {'derive':>24}  {'expansion as source':>24}  {'hand-written':>24}  derive - source")
    for s in sizes:
        d = diff(f"expand_derive_{s}", f"expand_expanded_{s}")
        print(f"  {s:>6}  {show(f'expand_derive_{s}'):>24}  {show(f'expand_expanded_{s}'):>24}"
              f"  {show(f'expand_hand_{s}'):>24}  {d:.3f}")
    if len(sizes) == 2:
        small, large = sizes

        def grow(case):
            return over(med(runs(f"expand_{case}_{large}")), med(runs(f"expand_{case}_{small}")))
        trip = over(diff(f"expand_derive_{large}", f"expand_expanded_{large}"),
                    diff(f"expand_derive_{small}", f"expand_expanded_{small}"))
        print(f"  target 4b (at most 11): derive at {large} / at {small} = {grow('derive'):.2f}"
              f" ({verdict(grow('derive'), 11)})")
        print(f"  same ratio: derive - source {trip:.2f}, expansion as source {grow('expanded'):.2f},"
              f" hand-written {grow('hand'):.2f}")
        targets.append(("4b", f"macro expansion, {large} / {small} variants", f"{grow('derive'):.2f}", "at most 11"))

    cold = []
    for jobs in (2, 8):
        path = os.path.join(times_dir, f"yardstick-j{jobs}")
        if os.path.exists(path):
            text = open(path).read()
            print("\n" + text.rstrip())
            m = re.search(r"ratio faultrix/floor: ([0-9.]+)", text)
            cold.append(("cold", f"cold build -j{jobs} / syn floor", m.group(1) if m else "?", ""))
    targets = cold + targets

    print("\nTargets")
    for key, what, value, goal in targets:
        print(f"  {key:5} {what:44} {value:>6}  {goal}".rstrip())


def main():
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == "per-type":
        sys.stdout.write(per_type(args[0], int(args[1])))
    elif cmd == "growth":
        sys.stdout.write(growth(args[0], int(args[1])))
    elif cmd == "as-source":
        # dump types out-file; prints the number of impls it took from the derive
        source, impls = expansion_as_source(open(args[0]).read(), int(args[1]))
        open(args[2], "w").write(source)
        print(impls)
    elif cmd == "count-impls":
        print(count_impls(open(args[0]).read()))
    elif cmd == "pass-time":
        print(f"{pass_time(open(args[0]).read(), args[1]):.4f}")
    elif cmd == "report":
        report(args[0])
    else:
        raise SystemExit(f"unknown command {cmd}")


if __name__ == "__main__":
    main()
PY
py() { python3 "$W/corpus.py" "$@"; }

# --- the corpus workspace ----------------------------------------------------
# One workspace holds every crate, so the dependencies are resolved and
# built once per target folder.
per_type_crates=(types_derive types_expanded types_hand types_syn)
small_growth=()
big_growth=()
for s in "${SIZE_LIST[@]}"; do
  if [ "$s" -le 10000 ]; then small_growth+=("grow_derive_$s" "grow_hand_$s"); else big_growth+=("grow_derive_$s" "grow_hand_$s"); fi
done
expanded_growth=()
for s in "${TP_SIZES[@]}"; do expanded_growth+=("grow_expanded_$s"); done
cat >"$C/.cargo/config.toml" <<'TOML'
[source.crates-io]
replace-with = "debian"
[source.debian]
directory = "/usr/share/cargo/registry"
[net]
offline = true
TOML
{
  printf '[workspace]\nresolver = "2"\nmembers = ["syn_parse_only"'
  for k in "${per_type_crates[@]}" "${small_growth[@]}" "${big_growth[@]}" "${expanded_growth[@]}"; do
    printf ', "%s"' "$k"
  done
  printf ']\n'
} >"$C/Cargo.toml"

crate() { # name [extra dependency line]: a library crate that depends on faultrix
  mkdir -p "$C/$1/src"
  cat >"$C/$1/Cargo.toml" <<TOML
[package]
name = "$1"
version = "0.0.0"
edition = "2021"
publish = false
[dependencies]
faultrix = { path = "$PROJECT/faultrix" }
${2:-}
TOML
  : >"$C/$1/src/lib.rs"
}
mkdir -p "$C/syn_parse_only/src"
cat >"$C/syn_parse_only/Cargo.toml" <<'TOML'
[package]
name = "syn_parse_only"
version = "0.0.0"
edition = "2021"
publish = false
[lib]
proc-macro = true
[dependencies]
syn = "1"
quote = "1"
proc-macro2 = "1"
TOML
cat >"$C/syn_parse_only/src/lib.rs" <<'RS'
use proc_macro::TokenStream;
// Parses its input into a syntax tree and prints it back, then emits
// nothing: the least work a derive built on syn and quote does.
#[proc_macro_derive(ParseOnly, attributes(error, source, from, backtrace))]
pub fn derive(input: TokenStream) -> TokenStream {
    let input = syn::parse_macro_input!(input as syn::DeriveInput);
    let _ = quote::quote!(#input);
    TokenStream::new()
}
RS
# Every crate depends on faultrix, even where it goes unused, so that all
# flavours see the same extern crates.
crate types_derive
crate types_expanded
crate types_hand
crate types_syn 'syn_parse_only = { path = "../syn_parse_only" }'
py per-type derive "$TYPES" >"$C/types_derive/src/lib.rs"
py per-type hand "$TYPES" >"$C/types_hand/src/lib.rs"
py per-type syn "$TYPES" >"$C/types_syn/src/lib.rs"
for s in "${SIZE_LIST[@]}"; do
  crate "grow_derive_$s"
  crate "grow_hand_$s"
  py growth derive "$s" >"$C/grow_derive_$s/src/lib.rs"
  py growth hand "$s" >"$C/grow_hand_$s/src/lib.rs"
done
for s in "${TP_SIZES[@]}"; do crate "grow_expanded_$s"; done

label() {
  case $1 in
    types_derive) echo "flavour (a), #[derive(faultrix::Error)] on $TYPES types," ;;
    types_expanded) echo "flavour (b), faultrix's expansion as source," ;;
    types_hand) echo "flavour (c), the hand-written impls," ;;
    types_syn) echo "flavour (d), the syn parse-only derive with hand-written impls," ;;
    grow_derive_*) echo "the derived enum of ${1#grow_derive_} variants" ;;
    grow_expanded_*) echo "the derived enum of ${1#grow_expanded_} variants, expanded as source," ;;
    grow_hand_*) echo "the hand-written enum of ${1#grow_hand_} variants" ;;
    *) echo "$1" ;;
  esac
}

fail_with_log() { # message
  echo "$1" >&2
  grep -E -A12 '^error' "$W/log" | head -n 60 >&2 || tail -n 40 "$W/log" >&2
  exit 1
}

check() { # crate: cargo check, stopping the benchmark if it fails
  (cd "$C" && CARGO_TARGET_DIR=$TARGET cargo check -q -p "$1" >"$W/log" 2>&1) ||
    fail_with_log "$(label "$1") does not compile ($C/$1/src/lib.rs):"
}

boot_rustc() { # crate rustc-flags...: cargo rustc in the bootstrap folder; stdout in $W/out, stderr in $W/log
  local crate=$1
  shift
  (cd "$C" && RUSTC_BOOTSTRAP=$BOOT_CRATES CARGO_TARGET_DIR=$BOOT_TARGET \
    cargo rustc -q -p "$crate" --profile=check -- "$@" >"$W/out" 2>"$W/log") ||
    fail_with_log "$(label "$crate") does not compile under rustc $*:"
}

expand_as_source() { # derive-crate types out-crate: writes faultrix's expansion as source
  boot_rustc "$1" -Zunpretty=expanded
  mv "$W/out" "$W/$1.expanded.rs"
  local pasted generated
  pasted=$(py as-source "$W/$1.expanded.rs" "$2" "$C/$3/src/lib.rs")
  # The dump's impls are the derive's plus one Debug impl per type.
  generated=$(($(py count-impls "$W/$1.expanded.rs") - $2))
  if [ "$pasted" != "$generated" ] || [ "$pasted" -lt $((2 * $2)) ]; then
    echo "$3 has $pasted impls, but faultrix generated $generated for $2 types" >&2
    exit 1
  fi
  echo "  $3: $pasted impls taken from the expansion of $1"
}

elapsed() { awk -v s="$1" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.0f", e - s }'; }

# --- dependency builds, expansions as source, verification -------------------
echo "faultrix compile-time corpus: $(rustc -V), $(nproc) cores, $RUNS rounds"
t0=$EPOCHREALTIME
check types_derive
echo "  dependencies built and flavour (a) checked ($(elapsed "$t0") s)"
t=$EPOCHREALTIME
expand_as_source types_derive "$TYPES" types_expanded
for s in "${TP_SIZES[@]}"; do expand_as_source "grow_derive_$s" 1 "grow_expanded_$s"; done
echo "  expansions done, bootstrap folder built ($(elapsed "$t") s)"
# A first check of each crate of the per-type corpus warms the caches and
# proves every flavour compiles; the growth crates are proved by their first
# timed check, as one check of the largest takes minutes. The expansion of
# the smaller growth enum is type-checked here, the larger one only goes
# through expansion and name resolution below.
for k in "${per_type_crates[@]:1}" "grow_expanded_$TP_SMALL"; do check "$k"; done
echo "  every per-type flavour compiles"

# --- timed rounds ------------------------------------------------------------
# timed ROUNDS RUNNER CASE...: ROUNDS rounds of RUNNER over the cases; round
# r starts at case r (mod the number of cases).
timed() {
  local rounds=$1 runner=$2 r i n
  shift 2
  local cases=("$@")
  n=${#cases[@]}
  for ((r = 0; r < rounds; r++)); do
    for ((i = 0; i < n; i++)); do "$runner" "${cases[$(((r + i) % n))]}"; done
    printf '.'
  done
  echo
}

# shellcheck disable=SC2317 # called through timed
check_once() { # crate: appends the wall seconds of one check to times/crate
  touch "$C/$1/src/lib.rs"
  local s=$EPOCHREALTIME
  check "$1"
  awk -v s="$s" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", e - s }' >>"$W/times/$1"
}

# In rustc 1.95 `expand_crate` is the expander itself (derives and every
# macro in their output); the enclosing `macro_expand_crate` adds next to
# nothing. -Z no-analysis stops after name resolution: expansion comes first,
# so its time is the same as in a full check, minus the minutes of checking.
PASS=expand_crate
# shellcheck disable=SC2317 # called through timed
expand_once() { # crate: appends its expansion seconds to times/expand_<flavour>_<size>
  touch "$C/$1/src/lib.rs"
  boot_rustc "$1" -Z time-passes -Z no-analysis
  py pass-time "$W/log" "$PASS" >>"$W/times/expand_${1#grow_}"
}

echo "per-type corpus, $TYPES types, $TYPE_RUNS rounds of: ${per_type_crates[*]}"
timed "$TYPE_RUNS" check_once "${per_type_crates[@]}"
echo "growth corpus up to 10,000 variants, $RUNS rounds of: ${small_growth[*]}"
timed "$RUNS" check_once "${small_growth[@]}"
if [ "${#big_growth[@]}" -gt 0 ]; then
  echo "growth corpus above 10,000 variants, $BIG_RUNS rounds of: ${big_growth[*]}"
  timed "$BIG_RUNS" check_once "${big_growth[@]}"
fi
tp_cases=()
for s in "${TP_SIZES[@]}"; do tp_cases+=("grow_derive_$s" "grow_expanded_$s" "grow_hand_$s"); done
echo "macro expansion (-Z time-passes), $RUNS rounds of: ${tp_cases[*]}"
timed "$RUNS" expand_once "${tp_cases[@]}"

cat >"$W/times/config.json" <<JSON
{"runs": $RUNS, "type_runs": $TYPE_RUNS, "big_runs": $BIG_RUNS, "types": $TYPES,
 "sizes": [$(IFS=,; echo "${SIZE_LIST[*]}")], "tp_sizes": [$(IFS=,; echo "${TP_SIZES[*]}")], "pass": "$PASS"}
JSON
minutes=$(awk -v s="$t0" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.1f", (e - s) / 60 }')

if [ "$YARDSTICK" = 1 ]; then
  for jobs in 2 8; do
    echo "yardstick: cold cargo build -j$jobs, $RUNS runs of each"
    (cd "$PROJECT" && bash "$YARDSTICK_SH" "$RUNS" "$jobs") >"$W/times/yardstick-j$jobs" 2>&1 ||
      { cat "$W/times/yardstick-j$jobs" >&2; echo "the yardstick failed" >&2; exit 1; }
  done
fi
py report "$W/times"
echo
echo "corpus run (without the yardstick): $minutes minutes"
exit
}
