//! Compiles the C++ engine into a static library and links it into the
//! proc-macro, using nothing but the standard library.
//!
//! Every `.cpp` under `engine/{tokens,syntax,derive,bridge}/` is part of the
//! engine (the CMake build globs the same folders). To keep a user's cold
//! build short the sources are compiled as a few unity translation units,
//! one per available job, so the standard headers are parsed a few times
//! instead of once per file. The engine's sources keep file-local names in
//! per-file namespaces, which is what makes this safe.
//!
//! The script also asks the compiler whether it accepts the unstable generic
//! member access feature; the derive tells the engine, which then emits
//! `provide` methods only where they compile.

use std::env;
use std::ffi::OsString;
use std::fmt::Write as _;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Stdio};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;

/// Folders whose `.cpp` files make up the engine library.
const ENGINE_DIRS: [&str; 4] = ["tokens", "syntax", "derive", "bridge"];

/// The engine runs a few microseconds per derive at -O1 and several times
/// that at -O0, while -O1 costs little more compile time than -O0 and much
/// less than -O2: the cold build is what users pay for most.
const OPT_FLAG: &str = "-O1";

fn main() {
    let manifest_dir = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let engine = manifest_dir.join("engine");
    // A proc-macro runs on the host, and cargo gives its build script
    // TARGET == HOST even when cross-compiling.
    let host = env::var("HOST").unwrap_or_default();

    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=engine");
    for var in tool_vars("CXX", &host).iter().chain(&tool_vars("CXXFLAGS", &host)).chain(&tool_vars("AR", &host)) {
        println!("cargo:rerun-if-env-changed={var}");
    }
    println!("cargo:rerun-if-env-changed=CXXSTDLIB");
    println!("cargo:rerun-if-env-changed=RUSTC_BOOTSTRAP");

    let sources = engine_sources(&engine);
    if sources.is_empty() {
        fail(&format!("no engine sources found under {}", engine.display()));
    }
    let jobs = env::var("NUM_JOBS")
        .ok()
        .and_then(|j| j.parse::<usize>().ok())
        .filter(|&j| j > 0)
        .unwrap_or_else(|| thread::available_parallelism().map_or(1, |n| n.get()));

    let compiler = Compiler::detect(&host);
    let units = write_unity_units(&out_dir, &sources, jobs);
    let objects = compile_all(&compiler, &engine, &units, jobs);
    let archive = compiler.archive(&out_dir, &objects);

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static={archive}");
    if let Some(runtime) = compiler.cxx_runtime() {
        println!("cargo:rustc-link-lib=dylib={runtime}");
    }

    println!("cargo:rustc-check-cfg=cfg(faultrix_can_provide)");
    let can_provide = accepts_generic_member_access(&out_dir);
    // Passed on to the runtime crate's build script (DEP_FAULTRIX_ENGINE_CAN_PROVIDE),
    // so that the runtime's `FaultrixProvide` exists exactly when generated
    // `provide` methods call it.
    println!("cargo:can_provide={}", u8::from(can_provide));
    if can_provide {
        println!("cargo:rustc-cfg=faultrix_can_provide");
    }
}

/// Aborts the build script with a message cargo shows to the user.
fn fail(message: &str) -> ! {
    eprintln!("error: faultrix-derive: {message}");
    std::process::exit(1);
}

/// The environment variables consulted for a tool, most specific first:
/// `HOST_CXX`, `CXX_<host triple>` (dashes and underscores), then `CXX`.
fn tool_vars(name: &str, host: &str) -> Vec<String> {
    vec![
        format!("HOST_{name}"),
        format!("{name}_{host}"),
        format!("{name}_{}", host.replace('-', "_")),
        name.to_string(),
    ]
}

fn first_env(name: &str, host: &str) -> Option<String> {
    tool_vars(name, host).into_iter().find_map(|v| env::var(v).ok().filter(|s| !s.trim().is_empty()))
}

fn engine_sources(engine: &Path) -> Vec<PathBuf> {
    let mut sources = Vec::new();
    for dir in ENGINE_DIRS {
        let Ok(entries) = fs::read_dir(engine.join(dir)) else { continue };
        for entry in entries.flatten() {
            let path = entry.path();
            if path.extension().is_some_and(|e| e == "cpp") {
                sources.push(path);
            }
        }
    }
    sources.sort();
    sources
}

/// Splits the sources into at most `jobs` unity files of similar size
/// (largest first onto the lightest unit) and writes them to `out_dir`.
/// A unit is rewritten only when its list of files changes, so that its
/// timestamp means something to whoever looks at the output folder.
fn write_unity_units(out_dir: &Path, sources: &[PathBuf], jobs: usize) -> Vec<PathBuf> {
    let count = jobs.clamp(1, sources.len());
    let mut sized: Vec<(u64, &PathBuf)> =
        sources.iter().map(|p| (fs::metadata(p).map_or(0, |m| m.len()), p)).collect();
    sized.sort_by(|a, b| b.0.cmp(&a.0).then_with(|| a.1.cmp(b.1)));
    let mut buckets: Vec<(u64, Vec<&PathBuf>)> = vec![(0, Vec::new()); count];
    for (size, path) in sized {
        let lightest = buckets.iter_mut().min_by_key(|b| b.0).expect("at least one unit");
        lightest.0 += size;
        lightest.1.push(path);
    }
    // Units left by an earlier build with more jobs would linger in the
    // output folder; remove them (and their objects).
    if let Ok(entries) = fs::read_dir(out_dir) {
        for entry in entries.flatten() {
            let name = entry.file_name();
            let index = name.to_str().and_then(|n| n.strip_prefix("engine_unit_")).and_then(|n| n.split('.').next());
            if index.and_then(|i| i.parse::<usize>().ok()).is_some_and(|i| i >= count) {
                let _ = fs::remove_file(entry.path());
            }
        }
    }
    let mut units = Vec::new();
    for (i, (_, mut files)) in buckets.into_iter().enumerate() {
        files.sort();
        let mut text = String::from("// Generated by faultrix-derive's build script: one unity unit of the engine.\n");
        for file in files {
            let path = file.to_string_lossy().replace('\\', "\\\\").replace('"', "\\\"");
            let _ = writeln!(text, "#include \"{path}\"");
        }
        let unit = out_dir.join(format!("engine_unit_{i}.cpp"));
        if fs::read_to_string(&unit).ok().as_deref() != Some(text.as_str()) {
            fs::write(&unit, text).unwrap_or_else(|e| fail(&format!("cannot write {}: {e}", unit.display())));
        }
        units.push(unit);
    }
    units
}

struct Compiler {
    /// The program and any words before the first flag (`ccache g++`).
    program: Vec<String>,
    flags: Vec<String>,
    msvc: bool,
    archiver: Option<String>,
    host: String,
}

impl Compiler {
    fn detect(host: &str) -> Compiler {
        let msvc = env::var("CARGO_CFG_TARGET_ENV").is_ok_and(|e| e == "msvc");
        let default = if msvc { "cl" } else { "c++" };
        let program: Vec<String> = first_env("CXX", host)
            .unwrap_or_else(|| default.to_string())
            .split_whitespace()
            .map(str::to_string)
            .collect();
        let flags = first_env("CXXFLAGS", host)
            .map(|f| f.split_whitespace().map(str::to_string).collect())
            .unwrap_or_default();
        let is_cl = program.last().is_some_and(|p| {
            let name = Path::new(p).file_stem().map(|s| s.to_string_lossy().to_ascii_lowercase());
            matches!(name.as_deref(), Some("cl") | Some("clang-cl"))
        });
        Compiler { program, flags, msvc: msvc && is_cl, archiver: first_env("AR", host), host: host.to_string() }
    }

    fn command(&self) -> Command {
        let mut cmd = Command::new(&self.program[0]);
        cmd.args(&self.program[1..]);
        cmd
    }

    fn compile_command(&self, engine: &Path, unit: &Path, object: &Path) -> Command {
        let mut cmd = self.command();
        if self.msvc {
            cmd.args(["/nologo", "/std:c++20", "/EHsc", "/O1", "/DNDEBUG", "/c"]);
            cmd.arg(format!("/I{}", engine.display()));
            cmd.args(&self.flags);
            cmd.arg(format!("/Fo{}", object.display()));
        } else {
            // NDEBUG: an assert that fired would abort rustc itself; the
            // engine reports broken invariants with exceptions instead,
            // which the bridge turns into a panic.
            cmd.args(["-std=c++20", "-fPIC", OPT_FLAG, "-DNDEBUG", "-c"]);
            cmd.arg("-I").arg(engine);
            // User flags last, so that they can override ours.
            cmd.args(&self.flags);
            cmd.arg("-o").arg(object);
        }
        cmd.arg(unit);
        cmd
    }

    /// Archives the objects into `out_dir` and returns the library name.
    fn archive(&self, out_dir: &Path, objects: &[PathBuf]) -> String {
        let name = "faultrix_engine";
        let path = out_dir.join(if self.msvc { format!("{name}.lib") } else { format!("lib{name}.a") });
        // `ar` adds to an existing archive: objects of sources that no
        // longer exist would stay in it.
        let _ = fs::remove_file(&path);
        let mut cmd = match (&self.archiver, self.msvc) {
            (Some(ar), _) => {
                let mut words = ar.split_whitespace();
                let mut cmd = Command::new(words.next().unwrap_or("ar"));
                cmd.args(words);
                cmd
            }
            (None, true) => Command::new("lib"),
            (None, false) => Command::new("ar"),
        };
        if self.msvc {
            cmd.arg("/nologo").arg(format!("/OUT:{}", path.display()));
        } else {
            cmd.arg("crs").arg(&path);
        }
        cmd.args(objects);
        run(&mut cmd, "archive the engine");
        name.to_string()
    }

    /// The C++ runtime library to link, if the platform needs one named.
    /// Linking it explicitly keeps the dynamic loader from binding the
    /// engine to whatever C++ runtime the compiler process happens to carry.
    fn cxx_runtime(&self) -> Option<String> {
        if let Ok(lib) = env::var("CXXSTDLIB") {
            return if lib.is_empty() { None } else { Some(lib) };
        }
        if self.msvc {
            return None;
        }
        if self.flags.iter().any(|f| f == "-stdlib=libc++") {
            return Some("c++".to_string());
        }
        let os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
        let apple_or_bsd = self.host.contains("apple")
            || matches!(os.as_str(), "macos" | "ios" | "freebsd" | "openbsd" | "netbsd" | "dragonfly");
        Some(if apple_or_bsd { "c++" } else { "stdc++" }.to_string())
    }
}

fn run(cmd: &mut Command, what: &str) {
    match cmd.output() {
        Ok(out) if out.status.success() => {}
        Ok(out) => {
            let stderr = String::from_utf8_lossy(&out.stderr);
            let stdout = String::from_utf8_lossy(&out.stdout);
            fail(&format!("failed to {what} ({cmd:?}):\n{stdout}{stderr}"));
        }
        Err(e) => fail(&format!("cannot run {:?} to {what}: {e}", cmd.get_program())),
    }
}

/// Compiles the units on a pool of `jobs` threads. Cargo's jobserver is not
/// consulted; NUM_JOBS already says how many jobs this script may use.
fn compile_all(compiler: &Compiler, engine: &Path, units: &[PathBuf], jobs: usize) -> Vec<PathBuf> {
    let ext = if compiler.msvc { "obj" } else { "o" };
    let objects: Vec<PathBuf> = units.iter().map(|u| u.with_extension(ext)).collect();
    let next = AtomicUsize::new(0);
    let errors = Mutex::new(Vec::<String>::new());
    thread::scope(|scope| {
        for _ in 0..jobs.min(units.len()) {
            scope.spawn(|| loop {
                let i = next.fetch_add(1, Ordering::Relaxed);
                if i >= units.len() {
                    break;
                }
                let mut cmd = compiler.compile_command(engine, &units[i], &objects[i]);
                let result = cmd.stdin(Stdio::null()).output();
                let message = match result {
                    Ok(out) if out.status.success() => continue,
                    Ok(out) => format!(
                        "{cmd:?}\n{}{}",
                        String::from_utf8_lossy(&out.stdout),
                        String::from_utf8_lossy(&out.stderr)
                    ),
                    Err(e) => format!(
                        "cannot run the C++ compiler {:?}: {e} (set CXX to a C++20 compiler)",
                        cmd.get_program()
                    ),
                };
                errors.lock().unwrap_or_else(|p| p.into_inner()).push(message);
            });
        }
    });
    let errors = errors.into_inner().unwrap_or_else(|p| p.into_inner());
    if !errors.is_empty() {
        fail(&format!("failed to compile the C++ engine:\n{}", errors.join("\n")));
    }
    objects
}

/// Whether the Rust compiler accepts `#![feature(error_generic_member_access)]`
/// (a nightly compiler, or any with RUSTC_BOOTSTRAP=1), tried on a small
/// crate that uses what generated `provide` methods use.
fn accepts_generic_member_access(out_dir: &Path) -> bool {
    const PROBE: &str = r#"#![feature(error_generic_member_access)]
use core::error::{Error, Request};
use core::fmt;
#[derive(Debug)]
pub struct Probe;
impl fmt::Display for Probe {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result { f.write_str("probe") }
}
impl Error for Probe {
    fn provide<'a>(&'a self, request: &mut Request<'a>) { request.provide_ref::<Probe>(self); }
}
pub fn find(e: &dyn Error) -> Option<&Probe> { core::error::request_ref::<Probe>(e) }
"#;
    let dir = out_dir.join("probe");
    if fs::create_dir_all(&dir).is_err() || fs::write(dir.join("probe.rs"), PROBE).is_err() {
        return false;
    }
    let rustc: OsString = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let mut cmd = Command::new(rustc);
    cmd.args(["--edition=2021", "--crate-type=lib", "--crate-name=faultrix_probe", "--emit=metadata"]);
    if let Ok(target) = env::var("TARGET") {
        cmd.arg("--target").arg(target);
    }
    cmd.arg("--out-dir").arg(&dir).arg(dir.join("probe.rs"));
    cmd.stdin(Stdio::null()).stdout(Stdio::null()).stderr(Stdio::null());
    cmd.status().is_ok_and(|s| s.success())
}
