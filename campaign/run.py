#!/usr/bin/env python3
"""Runs batches of random derive inputs through rustc and checks them.

One batch is, per edition, two crates: one of valid items (each in its own
module, with a #[test] comparing Display with format!) compiled once with
--test under -D warnings and then run, and one of misuse items checked once
with --emit=metadata, whose errors are mapped back to items by span. A
failing item is re-checked alone and shrunk while it still fails the same
way; the reduced type is printed with rustc's message.

    campaign/run.py --seed 1 --batches 2 [--items 200] [--jobs 4] [--skip family,...]
"""

import argparse
import concurrent.futures as futures
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen  # noqa: E402
import shrink  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build_runtime(target, env, std=True):
    """Builds the faultrix crate once (without its std feature when `std`
    is false); returns the rustc flags that link it."""
    env = dict(env, CARGO_TARGET_DIR=target)
    features = [] if std else ["--no-default-features"]
    out = subprocess.run(["cargo", "build", "-p", "faultrix", "--message-format=json", "-q"] + features,
                         cwd=ROOT, env=env, capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit("building faultrix failed:\n" + out.stderr)
    rlib = None
    for line in out.stdout.splitlines():
        msg = json.loads(line)
        if msg.get("reason") == "compiler-artifact" and msg["target"]["name"] == "faultrix":
            rlib = next(f for f in msg["filenames"] if f.endswith(".rlib"))
    deps = os.path.join(os.path.dirname(rlib), "deps")
    return ["--extern", "faultrix=" + rlib, "-L", "dependency=" + deps]


class Crate:
    """Source text of one crate, with the byte range of every item's module."""

    def __init__(self, edition, kind="misuse"):
        self.edition = edition
        self.parts = []
        self.ranges = []  # (start, end, index)
        self.marks = {}  # index -> (start, end) of the marked text
        self.size = 0
        header = "extern crate faultrix;\n" if edition == "2015" else ""
        if kind == "valid":
            header += gen.DEEP_TRACE
        elif kind == "nostd":
            # The tests link std through the test harness; the items see
            # only core and alloc.
            header = "#![no_std]\nextern crate alloc;\n" + header
        self.add(header)

    def add(self, text):
        data = text.encode()
        self.parts.append(data)
        self.size += len(data)

    def add_item(self, index, text):
        start = self.size
        if gen.MARK_OPEN in text:
            a = text.index(gen.MARK_OPEN)
            b = text.index(gen.MARK_CLOSE)
            inner = text[a + 1:b]
            text = text[:a] + inner + text[b + 1:]
            mstart = start + len(text[:a].encode())
            self.marks[index] = (mstart, mstart + len(inner.encode()))
        self.add(text + "\n")
        self.ranges.append((start, self.size, index))

    def text(self):
        return b"".join(self.parts)

    def item_at(self, offset):
        for start, end, index in self.ranges:
            if start <= offset < end:
                return index
        return None


def outer_span(span, path):
    """The span in the crate's own file that a (macro-expanded) span comes from:
    the span itself when it is there (a derive's error located at the user's
    tokens, which carries the expansion it came from), else the nearest
    expansion site that is."""
    while span is not None:
        if span["file_name"] == path:
            return span
        exp = span.get("expansion")
        span = exp["span"] if exp else None
    return None


def rustc(flags, path, out, mode, edition, env=None):
    args = ["rustc", "--edition", edition, "-D", "warnings", "--error-format=json",
            "-C", "debuginfo=0", path, "-o", out] + flags
    if mode == "test":
        args += ["--test"]
    else:
        args += ["--crate-type", "lib", "--emit=metadata"]
    proc = subprocess.run(args, capture_output=True, text=True, env=env)
    diags = []
    for line in proc.stderr.splitlines():
        try:
            d = json.loads(line)
        except ValueError:
            continue
        if d.get("$message_type", "diagnostic") == "diagnostic" and d["level"] in ("error", "warning"):
            if d["message"].startswith("aborting due to"):
                continue
            diags.append(d)
    return proc.returncode, diags


def diag_spans(d, path):
    """Byte ranges in the crate's file of a diagnostic's primary spans."""
    out = []
    for s in d["spans"]:
        if s["is_primary"]:
            o = outer_span(s, path)
            if o is not None:
                out.append((o["byte_start"], o["byte_end"]))
    return out


def first_line(d):
    return d["message"].splitlines()[0] if d["message"] else d.get("code") or "?"


class Checker:
    def __init__(self, flags, nostd_flags, workdir, env, test_threads=2):
        self.flags = flags
        self.nostd_flags = nostd_flags
        self.workdir = workdir
        self.env = env
        self.test_threads = test_threads

    def check_valid(self, items, edition, name, indices=None):
        """Compiles and runs valid items (all no_std or none); returns
        {index: failure text}."""
        indices = list(range(len(items))) if indices is None else indices
        nostd = items[indices[0]].nostd
        kind = "nostd" if nostd else "valid"
        crate = Crate(edition, kind)
        for i in indices:
            crate.add_item(i, gen.render_item(items[i], i))
        d = os.path.join(self.workdir, name)
        os.makedirs(d, exist_ok=True)
        path = os.path.join(d, kind + ".rs")
        with open(path, "wb") as f:
            f.write(crate.text())
        binary = os.path.join(d, kind)
        flags = self.nostd_flags if nostd else self.flags
        status, diags = rustc(flags, path, binary, "test", edition, self.env)
        failures = {}
        unplaced = []
        for diag in diags:
            spans = diag_spans(diag, path)
            owners = {crate.item_at(a) for a, _ in spans} - {None}
            if not owners:
                unplaced.append(first_line(diag))
            for o in owners:
                failures.setdefault(o, "compile: " + first_line(diag) + "\n" + diag.get("rendered", ""))
        if status != 0:
            if not failures:
                # Nothing to blame by span: check each item alone.
                if len(indices) == 1:
                    return {indices[0]: "compile: " + "; ".join(unplaced)}
                out = {}
                for i in indices:
                    out.update(self.check_valid(items, edition, name + "-%d" % i, [i]))
                return out
            rest = [i for i in indices if i not in failures]
            if rest:
                failures.update(self.check_valid(items, edition, name + "-rest", rest))
            return failures
        run = subprocess.run([binary, "--test-threads=%d" % self.test_threads], capture_output=True,
                             text=True, cwd=d)
        if run.returncode != 0:
            for m in re.finditer(r"---- item(\d+)::display stdout ----\n(.*?)(?=\n---- |\nfailures:)",
                                 run.stdout, re.S):
                failures[int(m.group(1))] = "runtime: " + m.group(2).strip()
            if not failures:
                failures[indices[0]] = "runtime: " + run.stdout[-2000:]
        return failures

    def check_misuse(self, items, edition, name, indices=None):
        """Checks misuse items in one crate; returns {index: failure text}."""
        indices = list(range(len(items))) if indices is None else indices
        crate = Crate(edition)
        for i in indices:
            crate.add_item(i, gen.render_misuse(items[i], i))
        d = os.path.join(self.workdir, name)
        os.makedirs(d, exist_ok=True)
        path = os.path.join(d, "misuse.rs")
        with open(path, "wb") as f:
            f.write(crate.text())
        _, diags = rustc(self.flags, path, os.path.join(d, "misuse.rmeta"), "check", edition, self.env)
        text = crate.text()
        per_item = {i: [] for i in indices}
        for diag in diags:
            spans = diag_spans(diag, path)
            owners = {crate.item_at(a) for a, _ in spans} - {None}
            for o in owners:
                per_item[o].append((diag, spans))
        failures = {}
        for i in indices:
            want_msg = items[i].misuse[1]
            want = crate.marks.get(i)
            got = per_item[i]
            if len(got) != 1:
                failures[i] = "misuse: %d errors (want 1%s)%s" % (
                    len(got), ": " + want_msg if want_msg else "",
                    "".join("\n  " + first_line(dg) for dg, _ in got))
                continue
            diag, spans = got[0]
            if want_msg is not None and diag["message"] != want_msg:
                failures[i] = "misuse: message %r, want %r" % (diag["message"], want_msg)
            elif want is not None and want not in spans:
                covered = [text[a:b].decode(errors="replace") for a, b in spans]
                failures[i] = "misuse: error covers %r, want %r" % (
                    covered, text[want[0]:want[1]].decode(errors="replace"))
        return failures


def run_batch(checker, seed, batch, edition, count, skip, nightly):
    name = "%s-%d-%s" % (seed, batch, edition)
    valid, bad = gen.make_items("%s/%d" % (seed, batch), edition, count, skip, nightly)
    nostd = gen.make_nostd_items("%s/%d" % (seed, batch), edition, count, skip)
    t = time.time()
    vf = checker.check_valid(valid, edition, name)
    mf = checker.check_misuse(bad, edition, name) if bad else {}
    nf = checker.check_valid(nostd, edition, name) if nostd else {}
    return {
        "name": name, "edition": edition, "valid": valid, "bad": bad, "nostd": nostd, "valid_failures": vf,
        "misuse_failures": mf, "nostd_failures": nf, "seconds": time.time() - t,
    }


def signature(text):
    """What identifies a kind of failure across items: its first line,
    with names and numbers blanked."""
    line = text.splitlines()[0]
    line = re.sub(r"`[^`]*`", "`_`", line)
    line = re.sub(r"'[^']*'", "'_'", line)
    line = re.sub(r"\d+", "N", line)
    return line


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--seed", default="1")
    ap.add_argument("--batches", type=int, default=1)
    ap.add_argument("--first", type=int, default=0, help="index of the first batch")
    ap.add_argument("--items", type=int, default=200, help="valid items per crate")
    ap.add_argument("--editions", default=",".join(gen.EDITIONS))
    ap.add_argument("--jobs", type=int, default=4, help="crates checked at once")
    ap.add_argument("--skip", default="", help="families to leave out: " + ", ".join(sorted(gen.SKIPPABLE)))
    ap.add_argument("--reduce", type=int, default=2, help="items reduced per kind of failure (0: none)")
    ap.add_argument("--workdir", default=os.path.join(ROOT, "target", "campaign"))
    ap.add_argument("--nightly", action="store_true",
                    help="build with RUSTC_BOOTSTRAP=1 and check what provide offers")
    ap.add_argument("--show", metavar="SEED/BATCH/EDITION/INDEX[m|n]",
                    help="print one generated item (m: a misuse item, n: a no_std item) and exit")
    args = ap.parse_args()
    # Test binaries run in their own folder: the paths must not be relative.
    args.workdir = os.path.abspath(args.workdir)
    skip = {s for s in args.skip.split(",") if s}
    unknown = skip - set(gen.SKIPPABLE)
    if unknown:
        sys.exit("unknown families: %s (known: %s)" % (", ".join(sorted(unknown)), ", ".join(sorted(gen.SKIPPABLE))))
    if args.show:
        seed, batch, edition, index = args.show.split("/")
        valid, bad = gen.make_items("%s/%s" % (seed, batch), edition, args.items, skip, args.nightly)
        nostd = gen.make_nostd_items("%s/%s" % (seed, batch), edition, args.items, skip)
        if index.endswith("m"):
            print(gen.render_misuse(bad[int(index[:-1])], int(index[:-1])).replace(gen.MARK_OPEN, "").replace(
                gen.MARK_CLOSE, ""))
        elif index.endswith("n"):
            print(gen.render_item(nostd[int(index[:-1])], int(index[:-1])))
        else:
            print(gen.render_item(valid[int(index)], int(index)))
        return 0

    started = time.time()
    env = dict(os.environ)
    runtime = "runtime"
    batches_dir = os.path.join(args.workdir, "batches")
    if args.nightly:
        # The request API of a stable compiler, as CI has no nightly one.
        env["RUSTC_BOOTSTRAP"] = "1"
        runtime = "runtime-nightly"
        batches_dir += "-nightly"
        # Under -D warnings, as CI builds often are: the runtime must still
        # find the request API.
        env["RUSTFLAGS"] = (env.get("RUSTFLAGS", "") + " -D warnings").strip()
    flags = build_runtime(os.path.join(args.workdir, runtime), env)
    nostd_flags = None
    if "no-std" not in skip:
        nostd_flags = build_runtime(os.path.join(args.workdir, runtime + "-nostd"), env, std=False)
    env.pop("RUSTFLAGS", None)
    shutil.rmtree(batches_dir, ignore_errors=True)
    checker = Checker(flags, nostd_flags, batches_dir, env)
    editions = [e for e in args.editions.split(",") if e]
    jobs = []
    with futures.ThreadPoolExecutor(args.jobs) as pool:
        for b in range(args.first, args.first + args.batches):
            for e in editions:
                jobs.append(pool.submit(run_batch, checker, args.seed, b, e, args.items, skip, args.nightly))
        results = [j.result() for j in jobs]

    per_batch = {}
    kinds = {}
    nvalid = nbad = nnostd = 0
    for r in results:
        batch = r["name"].rsplit("-", 1)[0]
        nvalid += len(r["valid"])
        nbad += len(r["bad"])
        nnostd += len(r["nostd"])
        failed = len(r["valid_failures"]) + len(r["misuse_failures"]) + len(r["nostd_failures"])
        per_batch[batch] = per_batch.get(batch, 0) + failed
        print("%-14s %3d valid, %3d misuse, %3d no_std: %d failed (%.1f s)" % (
            r["name"], len(r["valid"]), len(r["bad"]), len(r["nostd"]), failed, r["seconds"]))
        for i, text in sorted(r["valid_failures"].items()):
            kinds.setdefault(signature(text), []).append((r, "valid", i, text))
        for i, text in sorted(r["nostd_failures"].items()):
            kinds.setdefault(signature(text), []).append((r, "nostd", i, text))
        for i, text in sorted(r["misuse_failures"].items()):
            kinds.setdefault(signature(text), []).append((r, "misuse", i, text))

    if kinds:
        print("\n%d kinds of failure" % len(kinds))
        if args.reduce == 0:
            for sig, cases in sorted(kinds.items()):
                print("### %s  (%d items)" % (sig, len(cases)))
    reduce_jobs = []
    with futures.ThreadPoolExecutor(args.jobs) as pool:
        for sig, cases in sorted(kinds.items()):
            for r, kind, i, text in cases[:args.reduce]:
                reduce_jobs.append((sig, len(cases), r, kind, i, text, pool.submit(
                    shrink.reduce, checker, r, kind, i, text)))
        shown = set()
        for sig, n, r, kind, i, text, job in reduce_jobs:
            reduced, message = job.result()
            head = "" if sig in shown else "\n### %s  (%d items)\n" % (sig, n)
            shown.add(sig)
            print("%s--- %s item %s/%d (reproduce: --show %s/%d%s%s)" % (
                head, kind, r["name"], i, r["name"].replace("-", "/"), i,
                {"misuse": "m", "nostd": "n"}.get(kind, ""), " --nightly" if args.nightly else ""))
            print(reduced)
            print(message.rstrip())
    print("\nseed %s%s, batches %d..%d, %d valid, %d misuse and %d no_std items, %.0f s" % (
        args.seed, " (nightly)" if args.nightly else "", args.first, args.first + args.batches - 1, nvalid, nbad,
        nnostd, time.time() - started))
    bad_batches = sum(1 for v in per_batch.values() if v)
    print("campaign: %d batches passed, %d failed" % (len(per_batch) - bad_batches, bad_batches))
    return 1 if bad_batches else 0


if __name__ == "__main__":
    sys.exit(main())
