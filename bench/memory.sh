#!/usr/bin/env bash
# Peak memory of the derive: the engine alone (fx_expand, a Release CMake
# build) on a large enum and on a deeply nested format argument, and rustc's
# peak in `cargo check` of a crate holding one large enum, derived against
# the same enum written by hand. bench/RESULTS.md records what it printed.
#
#   bench/memory.sh [--engine-only] [--sizes "N ..."] [--keep]
#
# Run from the project root. Peaks are the kernel's maximum resident size
# of the process (GNU time's %M); one run each, since a peak does not vary
# the way a time does. rustc at 40,000 variants takes several GB: the rustc
# cases run one at a time.
#   --engine-only  only the fx_expand figures
#   --sizes "..."  enum sizes for rustc (default "10000 40000")
#   --keep         keeps the temporary folder
{
set -euo pipefail

SIZES="10000 40000"
ENGINE_ONLY=0
KEEP=0
while [ $# -gt 0 ]; do
  case $1 in
    --engine-only) ENGINE_ONLY=1 ;;
    --sizes) SIZES=$2; shift ;;
    --keep) KEEP=1 ;;
    -h | --help) sed -n '2,/^$/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument: $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done

root=$(pwd)
[ -d "$root/faultrix" ] || { echo "run from the project root" >&2; exit 2; }
work=$(mktemp -d)
[ "$KEEP" -eq 1 ] && echo "work folder: $work" || trap 'rm -rf "$work"' EXIT

# peak COMMAND...: prints "<KB> <seconds>" of the command.
peak() { /usr/bin/time -f '%M %e' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || {
  cat "$work/stderr" >&2; return 1; }; cat "$work/time"; }

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
def enum(n, derive):
    out = ["#[derive(faultrix::Error, Debug)]" if derive else "#[derive(Debug)]", "pub enum Big {"]
    for i in range(n):
        out.append(f'    #[error("variant {i} {{0}}")]\n    V{i}(u32),' if derive else f"    V{i}(u32),")
    out.append("}")
    if not derive:
        out.append("impl std::fmt::Display for Big {")
        out.append("    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {")
        out.append("        match self {")
        for i in range(n):
            out.append(f'            Big::V{i}(a) => write!(f, "variant {i} {{}}", a),')
        out.append("        }\n    }\n}\nimpl std::error::Error for Big {}")
    return "\n".join(out) + "\n"
for n in (25000, 50000, 100000):
    # fx_expand takes the item as the derive receives it: no derive attribute.
    open(f"{work}/enum{n}.rs", "w").write(enum(n, True).split("\n", 1)[1])
for n in (1024, 2048, 4096):
    open(f"{work}/deep{n}.rs", "w").write('#[error("{}", ' + "(" * n + ".x" + ")" * n + ")] struct E { x: u8 }\n")
for n in (10000, 40000):
    for derive in (True, False):
        open(f"{work}/{'derive' if derive else 'hand'}{n}.rs", "w").write(enum(n, derive))
PY

echo "##### engine: fx_expand (Release), peak resident KB and seconds"
cmake -S faultrix-derive/engine -B "$work/build" -DCMAKE_BUILD_TYPE=Release >/dev/null 2>&1
cmake --build "$work/build" --target fx_expand -j4 >/dev/null 2>&1
for f in enum25000 enum50000 enum100000 deep1024 deep2048 deep4096; do
  printf '%-12s %8s bytes  ' "$f" "$(wc -c <"$work/$f.rs")"
  read -r kb s < <(peak "$work/build/fx_expand" "$work/$f.rs")
  printf '%9d KB  %6.2f s\n' "$kb" "$s"
done
[ "$ENGINE_ONLY" -eq 1 ] && exit 0

echo "##### rustc: cargo check of one enum, peak resident KB and seconds"
crate=$work/crate
mkdir -p "$crate/src"
cat >"$crate/Cargo.toml" <<TOML
[package]
name = "memory_bench"
version = "0.0.0"
edition = "2021"
publish = false
[dependencies]
faultrix = { path = "$root/faultrix" }
[workspace]
TOML
export CARGO_TARGET_DIR=$work/target CARGO_INCREMENTAL=0
echo "pub fn f() {}" >"$crate/src/lib.rs"
(cd "$crate" && cargo check -q --offline)
for n in $SIZES; do
  for kind in derive hand; do
    cp "$work/$kind$n.rs" "$crate/src/lib.rs"
    # The crate alone is checked again; its dependencies are built.
    read -r kb s < <(cd "$crate" && peak cargo check -q --offline)
    printf '%-6s %6d variants  %9d KB  %7.1f s\n' "$kind" "$n" "$kb" "$s"
  done
done
}
