#!/usr/bin/env bash
# Prints a snapshot of every token the derive generates, with its spacing and
# spans, for every derive item of a set of inputs, so that two builds of the
# engine can be compared with diff:
#
#   faultrix-derive/engine/tools/snapshot.sh BUILD_DIR [INPUT_DIR] > before.snap
#
# BUILD_DIR is a CMake build of the engine (it builds fx_snapshot there).
# Without INPUT_DIR the inputs are the repository's integration tests, UI
# cases, tool goldens and example, plus two campaign batches (seed 9) written
# to a temporary folder. `--write-inputs DIR` writes that input set to DIR
# instead, so later snapshots can be taken over the very same files even
# when the tests or the campaign generator change.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)

write_inputs() { # dir
  local dir=$1
  mkdir -p "$dir"
  local f
  for f in "$root"/faultrix/tests/*.rs "$root"/faultrix/tests/ui/*.rs "$root"/faultrix/examples/*.rs \
    "$root"/faultrix-derive/tests/expand/*.rs; do
    [ -f "$f" ] || continue
    cp "$f" "$dir/$(basename "$(dirname "$f")")__$(basename "$f")"
  done
  python3 - "$root/campaign" "$dir" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import gen
out = sys.argv[2]
for batch in range(2):
    for edition in gen.EDITIONS:
        valid, bad = gen.make_items("9/%d" % batch, edition, 200, set())
        with open("%s/campaign__%d_%s_valid.rs" % (out, batch, edition), "w") as f:
            for i, item in enumerate(valid):
                f.write(gen.render_item(item, i) + "\n")
        with open("%s/campaign__%d_%s_misuse.rs" % (out, batch, edition), "w") as f:
            for i, item in enumerate(bad):
                text = gen.render_misuse(item, i).replace(gen.MARK_OPEN, "").replace(gen.MARK_CLOSE, "")
                f.write(text + "\n")
PY
}

if [ "${1:-}" = "--write-inputs" ]; then
  write_inputs "$2"
  exit 0
fi

build=$(cd "${1:?usage: snapshot.sh BUILD_DIR [INPUT_DIR]}" && pwd)
cmake --build "$build" --target fx_snapshot >/dev/null
inputs=${2:-}
if [ -z "$inputs" ]; then
  inputs=$(mktemp -d)
  trap 'rm -rf "$inputs"' EXIT
  write_inputs "$inputs"
fi
(cd "$inputs" && find . -name '*.rs' | LC_ALL=C sort | xargs "$build/fx_snapshot")
