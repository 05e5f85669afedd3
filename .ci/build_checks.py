#!/usr/bin/env python3
"""Checks of how faultrix builds as a dependency, the way a user's cargo
builds it: the derive's build script (compiler selection and wrappers, the
jobserver, compiler caches, reruns, its errors), the runtime's probe for the
request API under lint flags, two semver-incompatible versions of the
crates in one build, and crates that reach faultrix through a facade or
under another name.

Everything runs on a copy of the workspace in a scratch folder, with a small
user crate that depends on it by path. Prints one line per check and ends
with "N passed, M failed"; exits non-zero when a check failed.

    .ci/build_checks.py            (CXX picks the real compiler, default c++)
"""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CXX = os.environ.get("CXX", "c++")
HOST = re.search(r"^host: (.*)$", subprocess.run(["rustc", "-vV"], capture_output=True, text=True).stdout, re.M).group(1)

passed = 0
failed = 0


def check(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print(f"ok: {name}")
    else:
        failed += 1
        print(f"FAILED: {name}")
        if detail:
            print("  " + detail.strip().replace("\n", "\n  ")[-3000:])


def write(path, text, executable=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    if executable:
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


def copy_workspace(dest, version=None):
    """The workspace's two crates and its manifest, optionally at another version."""
    os.makedirs(dest)
    shutil.copy(os.path.join(ROOT, "Cargo.toml"), dest)
    for crate in ("faultrix", "faultrix-derive"):
        shutil.copytree(os.path.join(ROOT, crate), os.path.join(dest, crate), symlinks=False)
    if version:
        for rel in ("Cargo.toml", "faultrix/Cargo.toml"):
            path = os.path.join(dest, rel)
            text = open(path).read()
            text = re.sub(r'^version = "[^"]*"', f'version = "{version}"', text, flags=re.M)
            text = re.sub(r'(faultrix-derive = \{[^}]*version = )"[^"]*"', rf'\1"={version}"', text)
            open(path, "w").write(text)


def cargo(args, cwd, env=None, **kw):
    full = dict(os.environ)
    for var in ("CARGO_TARGET_DIR", "RUSTC_WRAPPER", "CARGO_MAKEFLAGS", "MAKEFLAGS", "MFLAGS", "RUSTFLAGS"):
        full.pop(var, None)
    full.update(env or {})
    return subprocess.run(["cargo"] + args, cwd=cwd, env=full, capture_output=True, text=True, **kw)


def write_crate(folder, name, dependencies, extra="", standalone=True):
    """A user crate's manifest: `dependencies` holds the lines of its
    [dependencies] table and `extra` what follows them; a standalone crate
    is a workspace of its own."""
    write(os.path.join(folder, "Cargo.toml"),
          f'[package]\nname = "{name}"\nversion = "0.1.0"\nedition = "2021"\n[dependencies]\n{dependencies}\n{extra}'
          + ("[workspace]\n" if standalone else ""))


def error_lines(text):
    return [line.strip() for line in text.splitlines() if "error: faultrix-derive:" in line]


def script_stderr(text):
    """The non-empty lines the build script wrote to stderr: cargo indents
    them under "--- stderr", and what cargo itself prints after them (such
    as "warning: build failed, waiting for other jobs to finish..." when
    another crate was still compiling) starts at the margin."""
    lines = []
    for line in text.split("--- stderr")[-1].splitlines()[1:]:
        if line.strip() and not line[0].isspace():
            break
        if line.strip():
            lines.append(line.strip())
    return lines


def main():
    scratch = tempfile.mkdtemp(prefix="faultrix-build-checks-")
    try:
        run_checks(scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"\n{passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


def run_checks(w):
    copy_workspace(os.path.join(w, "ws"))
    derive_dir = os.path.join(w, "ws", "faultrix-derive")
    user = os.path.join(w, "user")
    runtime = f'faultrix = {{ path = "{w}/ws/faultrix" }}'
    write_crate(user, "user", runtime)
    write(os.path.join(user, "src/lib.rs"), '#[derive(Debug, faultrix::Error)]\n#[error("e")]\npub struct E;\n')
    bin_dir = os.path.join(w, "bin")

    # A compiler wrapper that records how many unit compiles run at once:
    # each compile leaves a marker while it runs and logs how many it saw.
    write(os.path.join(bin_dir, "count-wrapper"), f"""#!/bin/sh
case "$*" in *engine_unit_*)
  mkdir -p {w}/running; touch {w}/running/$$
  ls {w}/running | wc -l >> {w}/concurrency
  sleep 0.3
  "$@"; status=$?
  rm -f {w}/running/$$
  exit $status;;
esac
exec "$@"
""", executable=True)

    def jobserver_case(name, tokens, jobs, form, case):
        """Builds under a jobserver of `tokens` free slots (beside the one
        cargo holds) and returns the most unit compiles seen at once and
        the tokens left in the jobserver afterwards."""
        if os.path.exists(os.path.join(w, "concurrency")):
            os.remove(os.path.join(w, "concurrency"))
        env = {"CXX": f"{bin_dir}/count-wrapper {CXX}", "CXXFLAGS": f"-DFAULTRIX_CHECK={case}",
               "CARGO_TARGET_DIR": os.path.join(w, "t-jobs")}
        if form == "pipe":
            r, wr = os.pipe()
            os.write(wr, b"+" * tokens)
            env["MAKEFLAGS"] = f"-j --jobserver-auth={r},{wr}"
            res = cargo(["build", f"-j{jobs}"], user, env, pass_fds=(r, wr))
            os.set_blocking(r, False)
            left = 0
            try:
                left = len(os.read(r, 1024))
            except BlockingIOError:
                pass
            os.close(r)
            os.close(wr)
        else:
            fifo = os.path.join(w, f"fifo{case}")
            os.mkfifo(fifo)
            fd = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
            os.write(fd, b"+" * tokens)
            env["MAKEFLAGS"] = f"-j --jobserver-auth=fifo:{fifo}"
            res = cargo(["build", f"-j{jobs}"], user, env)
            left = 0
            try:
                left = len(os.read(fd, 1024))
            except BlockingIOError:
                pass
            os.close(fd)
        seen = [int(x) for x in open(os.path.join(w, "concurrency")).read().split()] if os.path.exists(
            os.path.join(w, "concurrency")) else []
        return res, (max(seen) if seen else 0), left

    for name, tokens, jobs, form, limit, case in [
        ("pipe jobserver with no free token: one compile at a time", 0, 8, "pipe", 1, 1),
        ("pipe jobserver with 2 free tokens: at most 3 compiles", 2, 8, "pipe", 3, 2),
        ("fifo jobserver with 1 free token: at most 2 compiles", 1, 8, "fifo", 2, 3),
        ("NUM_JOBS caps the compiles when tokens abound (-j2)", 16, 2, "pipe", 2, 4),
    ]:
        res, most, left = jobserver_case(name, tokens, jobs, form, case)
        ok = res.returncode == 0 and 1 <= most <= limit and left == tokens
        # With free tokens, the compiles do run side by side.
        ok = ok and (limit == 1 or most >= 2)
        check(f"{name} (most at once: {most}, tokens returned: {left}/{tokens})", ok, res.stderr)

    # Compiler selection: each variable names a fake compiler that records
    # its name and fails, so the build stops at the compiler check.
    for var in ("u-dash", "u-underscore", "host", "plain"):
        write(os.path.join(bin_dir, var), f"#!/bin/sh\necho {var} >> {w}/chosen\nexit 1\n", executable=True)
    vars_by_name = {"u-dash": f"CXX_{HOST}", "u-underscore": "CXX_" + HOST.replace("-", "_"),
                    "host": "HOST_CXX", "plain": "CXX"}
    order = ["u-dash", "u-underscore", "host", "plain"]
    chosen = []
    for i in range(len(order)):
        env = {vars_by_name[n]: os.path.join(bin_dir, n) for n in order[i:]}
        env["CARGO_TARGET_DIR"] = os.path.join(w, "t-select")
        if os.path.exists(os.path.join(w, "chosen")):
            os.remove(os.path.join(w, "chosen"))
        cargo(["build"], user, env)
        chosen.append(open(os.path.join(w, "chosen")).read().split()[0] if os.path.exists(os.path.join(w, "chosen")) else "none")
    check(f"compiler variables in order CXX_<target>, CXX_<target_>, HOST_CXX, CXX (chosen: {chosen})", chosen == order)

    spaced = os.path.join(w, "my compilers", "c++")
    write(spaced, f"#!/bin/sh\necho spaced >> {w}/spaced\nexec {CXX} \"$@\"\n", executable=True)
    res = cargo(["build"], user, {"CXX": spaced, "CARGO_TARGET_DIR": os.path.join(w, "t-spaced")})
    check("a compiler path with spaces is one program", res.returncode == 0 and os.path.exists(os.path.join(w, "spaced")),
          res.stderr)

    # sccache as RUSTC_WRAPPER: a stand-in records every command it runs.
    write(os.path.join(bin_dir, "sccache"), f'#!/bin/sh\necho "$*" >> {w}/sccache.log\nexec "$@"\n', executable=True)
    logs = []
    for t in ("t-cache-a", "t-cache-b"):
        if os.path.exists(os.path.join(w, "sccache.log")):
            os.remove(os.path.join(w, "sccache.log"))
        target = os.path.join(w, t)
        res = cargo(["build", "-vv"], user, {"RUSTC_WRAPPER": os.path.join(bin_dir, "sccache"),
                                               "CARGO_TARGET_DIR": target, "CXX": CXX,
                                               "RUSTFLAGS": "--cfg faultrix_user_cfg"})
        log = open(os.path.join(w, "sccache.log")).read() if os.path.exists(os.path.join(w, "sccache.log")) else ""
        compiles = sorted(line for line in log.splitlines() if "engine_unit_" in line)
        units = {}
        for out in subprocess.run(["find", target, "-name", "engine_unit_*.cpp"], capture_output=True,
                                  text=True).stdout.split():
            units[os.path.basename(out)] = open(out).read()
        logs.append((res, log, compiles, units, target))
    (res_a, log_a, comp_a, units_a, target_a), (res_b, _, comp_b, units_b, _) = logs
    check("the C++ compiles go through sccache when it is RUSTC_WRAPPER",
          res_a.returncode == 0 and len(comp_a) >= 1 and all(c.startswith(CXX) for c in comp_a), res_a.stderr + log_a)
    check("compile commands and units are the same in two target folders and name neither",
          comp_a == comp_b and units_a == units_b and len(units_a) >= 1
          and not any(t in c for c in comp_a + list(units_a.values()) for t in (target_a, "t-cache")),
          "\n".join(comp_a + comp_b))
    probe = [line for line in log_a.splitlines() if "faultrix_probe" in line]
    check("the runtime's probe runs through RUSTC_WRAPPER with the build's RUSTFLAGS",
          len(probe) == 1 and "--cfg faultrix_user_cfg" in probe[0], log_a)
    derive_rustc = [line for line in (res_a.stderr + res_a.stdout).splitlines()
                    if "--crate-name faultrix_derive" in line and "Running" in line]
    check("the proc-macro is linked without debug information",
          len(derive_rustc) == 1 and "link-arg=-Wl,--strip-debug" in derive_rustc[0], "\n".join(derive_rustc))
    check("cargo build -vv shows each compiler command",
          res_a.stdout.count("running: ") + res_a.stderr.count("running: ") >= 1 + len(comp_a)
          and "engine_unit_0.cpp" in res_a.stderr + res_a.stdout, res_a.stderr[-2000:])

    # The runtime's probe for the request API under lint flags: the
    # capability is there whatever the lints say, and missing only where the
    # compiler truly lacks it. A user crate that asks for the backtrace a
    # derived error offers passes its test exactly when provide is on.
    prov = os.path.join(w, "prov")
    write_crate(prov, "prov", runtime,
                '[lints.rust]\nunexpected_cfgs = { level = "warn", check-cfg = ["cfg(with_request_api)"] }\n')
    write(os.path.join(prov, "src/lib.rs"), """use std::backtrace::Backtrace;

#[derive(Debug, faultrix::Error)]
#[error("traced")]
pub struct Traced {
    pub backtrace: Backtrace,
}
""")
    write(os.path.join(prov, "tests/provide.rs"), """#![cfg_attr(with_request_api, feature(error_generic_member_access))]
use std::backtrace::Backtrace;

#[test]
fn the_backtrace_is_offered() {
    let error = prov::Traced { backtrace: Backtrace::force_capture() };
    #[cfg(with_request_api)]
    assert!(std::ptr::eq(std::error::request_ref::<Backtrace>(&error).expect("provide is off"), &error.backtrace));
    #[cfg(not(with_request_api))]
    let _ = error;
}
""")

    def provide_case(name, flags, bootstrap, ask):
        """Tests the user crate (asking for the backtrace when `ask`) and
        returns the result and whether the runtime's probe said yes."""
        env = {"CXX": CXX, "RUSTFLAGS": flags + (" --cfg with_request_api" if ask else ""),
               "CARGO_TARGET_DIR": os.path.join(w, f"t-prov-{name}")}
        if bootstrap:
            env["RUSTC_BOOTSTRAP"] = "1"
        res = cargo(["test", "-vv"], prov, env)
        on = re.search(r"^\[faultrix [^]]*\] cargo:rustc-cfg=faultrix_can_provide$", res.stdout + res.stderr, re.M)
        return res, on is not None

    for name, flags in (("deny", "-D warnings"), ("forbid", "-F warnings"),
                        ("allowed", "-D warnings -Zallow-features=allow_internal_unstable,error_generic_member_access")):
        res, on = provide_case(name, flags, bootstrap=True, ask=True)
        check(f"provide is on under RUSTC_BOOTSTRAP=1 and RUSTFLAGS={flags!r}, and a request finds the backtrace",
              res.returncode == 0 and on and "1 passed" in res.stdout, res.stderr[-3000:] + res.stdout[-2000:])
    for name, label, flags, bootstrap in (
            ("stable", "a stable compiler", "-D warnings", False),
            ("forbidden", "RUSTC_BOOTSTRAP=1 with -Zallow-features=", "-D warnings -Zallow-features=", True),
            ("one-allowed", "RUSTC_BOOTSTRAP=1 with only error_generic_member_access allowed",
             "-D warnings -Zallow-features=error_generic_member_access", True)):
        res, on = provide_case(name, flags, bootstrap, ask=False)
        check(f"provide is off on {label} and RUSTFLAGS={flags!r}, and the crates build",
              res.returncode == 0 and not on, res.stderr[-3000:])

    # One line when the compiler cannot do the job.
    res = cargo(["build"], user, {"CXX": os.path.join(w, "no-such-compiler"), "CARGO_TARGET_DIR": os.path.join(w, "t-err")})
    lines = error_lines(res.stderr)
    check("a missing compiler is one error naming CXX and how to install one",
          res.returncode != 0 and len(lines) == 1 and "CXX" in lines[0] and "apt install g++" in lines[0]
          and "xcode-select --install" in lines[0] and "Visual Studio Build Tools" in lines[0]
          and script_stderr(res.stderr) == lines, res.stderr)
    # A compiler stuck before C++20: its last -std wins over the script's.
    old_cxx = os.path.join(bin_dir, "old-c++")
    write(old_cxx, f'#!/bin/sh\nexec {CXX} "$@" -std=c++17\n', executable=True)
    res = cargo(["build"], user, {"CXX": old_cxx, "CARGO_TARGET_DIR": os.path.join(w, "t-err")})
    lines = error_lines(res.stderr)
    version = subprocess.run([CXX, "--version"], capture_output=True, text=True).stdout.splitlines()[0].strip()
    check("a compiler without C++20 is one error with its version and the minimum versions",
          res.returncode != 0 and len(lines) == 1 and version in lines[0] and "g++ 10" in lines[0]
          and "clang 11" in lines[0] and script_stderr(res.stderr) == lines, res.stderr)
    # An older language mode in CXXFLAGS is the user's to drop.
    res = cargo(["build"], user, {"CXX": CXX, "CXXFLAGS": "-O2 -std=c++11", "CARGO_TARGET_DIR": os.path.join(w, "t-err")})
    lines = error_lines(res.stderr)
    check("CXXFLAGS=-std=c++11 is one error that says to drop the flag",
          res.returncode != 0 and len(lines) == 1 and "CXXFLAGS sets -std=c++11:" in lines[0] and "drop it from CXXFLAGS" in lines[0]
          and "set CXX" not in lines[0] and script_stderr(res.stderr) == lines, res.stderr)
    # A compiler that answers --version and then cannot be started: the
    # error says so, and does not blame the language mode.
    gone_cxx = os.path.join(bin_dir, "gone-c++")
    write(gone_cxx, f'#!/bin/sh\ncase "$1" in --version) chmod -x "$0";; esac\nexec {CXX} "$@"\n', executable=True)
    res = cargo(["build"], user, {"CXX": gone_cxx, "CARGO_TARGET_DIR": os.path.join(w, "t-err")})
    stderr = script_stderr(res.stderr)
    check("a compiler that cannot be started for the units is reported so, without the C++20 line",
          res.returncode != 0 and any("cannot run the C++ compiler" in line for line in stderr)
          and not any("does not compile C++20" in line for line in stderr), res.stderr[-3000:])
    # A compiler that does compile C++20 but fails on the engine (here a
    # macro that breaks the name of the engine's text views): the failed
    # command and the compiler's own messages are shown.
    res = cargo(["build"], user, {"CXX": CXX, "CXXFLAGS": "-DStr=0", "CARGO_TARGET_DIR": os.path.join(w, "t-err")})
    stderr = script_stderr(res.stderr)
    check("a failing engine compile shows the command and the compiler's messages, not the C++20 line",
          res.returncode != 0 and any("failed to compile the C++ engine" in line for line in stderr)
          and any("-DStr=0" in line and "failed (exit status" in line for line in stderr)
          and any("error:" in line and "faultrix-derive:" not in line for line in stderr)
          and not any("does not compile C++20" in line for line in stderr), res.stderr[-3000:])
    # LTO in CXXFLAGS would make an archive of bytecode that rustc cannot
    # link; the engine is compiled without it, and the derive works.
    res = cargo(["build", "-vv"], user, {"CXX": CXX, "CXXFLAGS": "-O2 -flto", "CARGO_TARGET_DIR": os.path.join(w, "t-lto")})
    check("CXXFLAGS=-flto: the engine is compiled with -fno-lto after the user's flags and the crate builds",
          res.returncode == 0 and re.search(r"-flto\S* .*-fno-lto", res.stderr + res.stdout) is not None,
          res.stderr[-3000:])

    # Reruns: the build script reruns for the sources it compiles, not for
    # the engine's tests; and for the variables that change its result.
    target = os.path.join(w, "t-cache-a")
    env = {"RUSTC_WRAPPER": os.path.join(bin_dir, "sccache"), "CARGO_TARGET_DIR": target, "CXX": CXX,
           "RUSTFLAGS": "--cfg faultrix_user_cfg"}

    def reruns(touch=None, extra=None):
        if touch:
            os.utime(os.path.join(derive_dir, touch))
        res = cargo(["build", "-v"], user, dict(env, **(extra or {})))
        return res.returncode == 0 and re.search(r"Running `[^`]*faultrix-derive-[^`/]*/build-script-build`", res.stderr) is not None

    results = [reruns(), reruns("engine/tests/lexer_test.cpp"), reruns("engine/derive/expand.cpp"),
               reruns("engine/tokens/token.h" if os.path.exists(os.path.join(derive_dir, "engine/tokens/token.h")) else "engine/unit_costs.txt"),
               reruns(extra={"CXXFLAGS": "-DFAULTRIX_RERUN"})]
    check(f"reruns: nothing changed / engine test / engine source / engine header / CXXFLAGS -> {results}",
          results == [False, False, True, True, True])

    # Two semver-incompatible versions of both crates in one graph.
    copy_workspace(os.path.join(w, "ws2"), version="0.2.0")
    both = os.path.join(w, "both")
    write_crate(both, "both", f'{runtime}\nfaultrix_two = {{ package = "faultrix", path = "{w}/ws2/faultrix" }}')
    write(os.path.join(both, "src/lib.rs"), """#[derive(Debug, faultrix::Error)]
#[error("one {0}")]
pub struct One(pub u8);

#[derive(Debug, faultrix_two::Error)]
#[error("two")]
pub struct Two(#[from] One);

// The second version's derive with its own runtime.
#[derive(Debug, faultrix_two::Error)]
#[faultrix(crate = faultrix_two)]
#[error("paired")]
pub struct Paired(#[from] Two);

#[test]
fn both_derives_work() {
    let two = Two::from(One(1));
    assert_eq!(two.to_string(), "two");
    assert_eq!(std::error::Error::source(&two).unwrap().to_string(), "one 1");
    let paired = Paired::from(two);
    assert_eq!(faultrix_two::Report::new(paired).to_string(), "paired: two: one 1");
}
""")
    res = cargo(["test"], both, {"CXX": CXX, "CARGO_TARGET_DIR": os.path.join(w, "t-both")})
    tree = cargo(["tree", "--offline", "-e", "normal"], both, {"CARGO_TARGET_DIR": os.path.join(w, "t-both")}).stdout
    check("faultrix 0.1 and 0.2 in one graph build and both derives work, each with its own runtime",
          res.returncode == 0 and "1 passed" in res.stdout and "faultrix-derive v0.1.0" in tree
          and "faultrix-derive v0.2.0" in tree, res.stderr + res.stdout)

    facade_checks(w)


def facade_checks(w):
    """A facade crate that re-exports faultrix, and a consumer that depends
    on the facade alone (under another name); a crate that renames faultrix
    itself; and the consumer's error without the attribute, which cannot
    name the runtime."""
    ws = os.path.join(w, "facade")
    write(os.path.join(ws, "Cargo.toml"), '[workspace]\nmembers = ["common", "app", "renamed", "bare"]\nresolver = "2"\n')
    write_crate(os.path.join(ws, "common"), "common", f'faultrix = {{ path = "{w}/ws/faultrix" }}', standalone=False)
    write(os.path.join(ws, "common/src/lib.rs"), """pub use faultrix;

/// Derives `Error` for the item inside, through this crate's faultrix.
#[macro_export]
macro_rules! error_type {
    ($($item:tt)*) => {
        #[derive($crate::faultrix::Error)]
        #[faultrix(crate = $crate::faultrix)]
        $($item)*
    };
}
""")
    write_crate(os.path.join(ws, "app"), "app", 'base = { package = "common", path = "../common" }', standalone=False)
    write(os.path.join(ws, "app/src/lib.rs"), """#![deny(warnings)]
use std::backtrace::Backtrace;

#[derive(base::faultrix::Error, Debug)]
#[faultrix(crate = base::faultrix)]
pub enum Fetch {
    #[error("no route to {host} ({ptr:p})")]
    NoRoute { host: String, ptr: *const u8 },
    #[error(transparent)]
    Io(#[from] std::io::Error),
}

base::error_type! {
    #[derive(Debug)]
    #[error("request {id} failed")]
    pub struct Request {
        id: u32,
        #[source]
        cause: Fetch,
        backtrace: Backtrace,
    }
}

#[test]
fn through_the_facade() {
    let fetch = Fetch::from(std::io::Error::other("reset"));
    let request = Request { id: 7, cause: fetch, backtrace: Backtrace::capture() };
    assert_eq!(base::faultrix::Report::new(request).to_string(), "request 7 failed: reset");
    let route = Fetch::NoRoute { host: "db".into(), ptr: std::ptr::null() };
    assert_eq!(route.to_string(), "no route to db (0x0)");
}
""")
    write_crate(os.path.join(ws, "renamed"), "renamed", f'fx = {{ package = "faultrix", path = "{w}/ws/faultrix" }}',
                standalone=False)
    write(os.path.join(ws, "renamed/src/lib.rs"), """#![deny(warnings)]
#[derive(fx::Error, Debug)]
#[faultrix(crate = fx)]
#[error("renamed")]
pub struct Renamed(#[from] std::fmt::Error);

#[test]
fn under_another_name() {
    let e = Renamed::from(std::fmt::Error);
    assert_eq!(fx::Report::new(e).to_string(), "renamed: an error occurred when formatting an argument");
}
""")
    write_crate(os.path.join(ws, "bare"), "bare", 'common = { path = "../common" }', standalone=False)
    write(os.path.join(ws, "bare/src/lib.rs"), """#[derive(common::faultrix::Error, Debug)]
#[error("bare")]
pub struct Bare;
""")
    env = {"CXX": CXX, "CARGO_TARGET_DIR": os.path.join(w, "t-both")}
    res = cargo(["test", "-p", "app", "-p", "renamed"], ws, env)
    check("a consumer of a facade (renamed) and a renamed dependency: #[faultrix(crate = ...)] and the facade's macro",
          res.returncode == 0 and res.stdout.count("1 passed") == 2, res.stderr + res.stdout)
    res = cargo(["check", "-p", "bare"], ws, env)
    check("without the attribute a consumer of the facade cannot name faultrix (E0433)",
          res.returncode != 0 and "E0433" in res.stderr and "faultrix" in res.stderr, res.stderr)


if __name__ == "__main__":
    main()
