//! Compiles the C++ engine into a static library and links it into the
//! proc-macro, using nothing but the standard library.
//!
//! Every `.cpp` under `engine/{tokens,syntax,derive,bridge}/` is part of the
//! engine (the CMake build globs the same folders). To keep a user's cold
//! build short the sources are compiled as a few unity translation units,
//! one per available job, so the standard headers are parsed a few times
//! instead of once per file. The engine's sources keep file-local names in
//! per-file namespaces, which is what makes this safe. The slowest unit
//! decides when the library is ready, so the units are balanced by each
//! file's measured compile cost (`engine/unit_costs.txt`), not by its size.
//!
//! The script also asks the Rust compiler whether it accepts the unstable
//! generic member access feature; the derive tells the engine, which then
//! emits `provide` methods only where they compile. That probe runs beside
//! the C++ compiles.
//!
//! Every user compiles this file, unoptimised, in each cold build, and what
//! it costs to compile grows with every statement and with every part of the
//! standard library it touches. So it has no threads (the compilers are
//! child processes started together and waited on afterwards), no sorting,
//! no `str::parse` or `split_whitespace` (two small hand-written helpers do
//! the work), few closures, iterator adaptors and `format!`s, and error
//! messages printed by two helpers.

use std::env;
use std::ffi::{OsStr, OsString};
use std::fmt::Display;
use std::fs::{self, File};
use std::io;
use std::mem::ManuallyDrop;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};

/// A command that is never dropped: the script exits soon after running it,
/// and dropping one would compile `Command`'s destructor (generic code for
/// its map of environment changes) into this script, for every user.
type Cmd = ManuallyDrop<Command>;

/// Folders whose `.cpp` files make up the engine library.
const ENGINE_DIRS: &[&str] = &["tokens", "syntax", "derive", "bridge"];
/// The `faultrix-expand` tool's C++, added to the library only when the
/// package's `expand` feature builds the tool: users of the derive never
/// compile it.
const TOOL_DIRS: &[&str] = &["expand_tool"];

/// The tools whose environment variables the script reads.
const TOOLS: &[&str] = &["CXX", "CXXFLAGS", "AR"];

/// The engine's optimisation level: a trade between the speed of every
/// derive and the cold build every user pays (`bench/RESULTS.md` holds the
/// measurements). With g++, `-Og` keeps a derive as fast as `-O1` does
/// while it compiles at little more than `-O0`'s cost. `CXXFLAGS` can
/// override it. `engine/tools/unit_costs.sh` reads this line to measure at
/// the same level.
const OPT_FLAG: &str = "-Og";
/// Clang reads `-Og` as `-O1`, which costs it about 1.7 times g++'s `-Og`
/// to compile; without inlining of functions not declared inline it costs
/// about what g++ does, and a derive runs about half as fast as with g++.
const CLANG_OPT_FLAGS: &[&str] = &["-O1", "-fno-inline-functions"];

/// What every unit is compiled with, before the user's `CXXFLAGS`.
/// `NDEBUG`: an assert that fired would abort rustc itself; the engine
/// reports broken invariants with exceptions instead, which the bridge turns
/// into a panic. (Slices rather than arrays: each array length would be one
/// more generic instance to compile.)
const GNU_FLAGS: &[&str] = &["-std=c++20", "-fPIC", "-DNDEBUG", "-c"];
const MSVC_FLAGS: &[&str] = &["/nologo", "/std:c++20", "/EHsc", "/DNDEBUG", "/c"];

/// Compile cost of each source, relative to the engine folder; written by
/// `engine/tools/unit_costs.sh`.
const COST_TABLE: &str = "unit_costs.txt";

/// The static library, named by the `links` key in Cargo.toml, and its file.
const ARCHIVE: &str = "faultrix_engine";
const ARCHIVE_FILE: &str = "libfaultrix_engine.a";
const ARCHIVE_FILE_MSVC: &str = "faultrix_engine.lib";

fn main() {
    let manifest_dir = env_path("CARGO_MANIFEST_DIR");
    let out_dir = env_path("OUT_DIR");
    let engine = manifest_dir.join("engine");
    // A proc-macro runs on the host, and cargo gives its build script
    // TARGET == HOST (and CARGO_CFG_TARGET_* of the host) even when
    // cross-compiling.
    let host = env::var("HOST").unwrap_or_default();

    emit("rerun-if-changed", &"build.rs");
    // Cargo watches a folder recursively: sources, headers and the cost table.
    emit("rerun-if-changed", &"engine");
    for tool in TOOLS {
        for var in &tool_vars(tool, &host) {
            emit("rerun-if-env-changed", var);
        }
    }
    emit("rerun-if-env-changed", &"CXXSTDLIB");
    emit("rerun-if-env-changed", &"RUSTC_BOOTSTRAP");

    // Started first, so that it runs beside the C++ compiles.
    let probe = start_probe(&out_dir);

    let mut sources = engine_sources(&engine);
    if sources.is_empty() {
        let cause = "no .cpp file in tokens, syntax, derive or bridge";
        fail("cannot find the engine sources under", &engine.display(), &cause);
    }
    read_costs(&engine, &mut sources);
    let compiler = Compiler::detect(&host);
    let units = write_units(&out_dir, &mut sources, job_count());
    let objects = compile_units(&compiler, &engine, &units);
    // The one step after the compiles: it needs every object.
    compiler.archive(&out_dir, &objects);

    emit("rustc-link-search=native", &out_dir.display());
    emit("rustc-link-lib=static", &ARCHIVE);
    if let Some(runtime) = compiler.cxx_runtime() {
        emit("rustc-link-lib=dylib", &runtime);
        // Link instructions reach only the library target; the tool's
        // binary names the engine archive itself and gets the runtime here.
        if env::var_os("CARGO_FEATURE_EXPAND").is_some() {
            println!("cargo:rustc-link-arg-bins=-l{runtime}");
        }
    }

    emit("rustc-check-cfg", &"cfg(faultrix_can_provide)");
    let can_provide = probe_succeeded(probe);
    // Passed on to the runtime crate's build script (DEP_FAULTRIX_ENGINE_CAN_PROVIDE),
    // so that the runtime's `FaultrixProvide` exists exactly when generated
    // `provide` methods call it.
    emit("can_provide", if can_provide { &"1" } else { &"0" });
    if can_provide {
        emit("rustc-cfg", &"faultrix_can_provide");
    }
}

/// One instruction to cargo.
fn emit(key: &str, value: &dyn Display) {
    println!("cargo:{key}={value}");
}

/// Tells the user what went wrong: "{what} {subject}: {cause}". Cargo shows
/// the script's error output when the script fails.
fn report(what: &str, subject: &dyn Display, cause: &dyn Display) {
    eprintln!("error: faultrix-derive: {what} {subject}: {cause}");
}

/// Reports and aborts the build script.
fn fail(what: &str, subject: &dyn Display, cause: &dyn Display) -> ! {
    report(what, subject, cause);
    std::process::exit(1);
}

/// A path cargo always sets for build scripts.
fn env_path(name: &str) -> PathBuf {
    match env::var_os(name) {
        Some(value) => PathBuf::from(value),
        None => fail("missing the environment variable", &name, &"this build script runs under cargo"),
    }
}

/// The parts of `text` between separators, empty parts dropped: the words
/// of a variable (`ccache g++`, a list of flags), the lines of the cost table.
/// Separators are ASCII, so every cut falls between two characters.
fn split(text: &str, is_separator: fn(&u8) -> bool) -> Vec<&str> {
    let mut parts = Vec::new();
    let mut start = 0;
    let mut end = 0;
    for byte in text.as_bytes() {
        if is_separator(byte) {
            if start < end {
                parts.push(&text[start..end]);
            }
            start = end + 1;
        }
        end += 1;
    }
    if start < end {
        parts.push(&text[start..end]);
    }
    parts
}

fn is_newline(byte: &u8) -> bool {
    *byte == b'\n'
}

fn is_dash(byte: &u8) -> bool {
    *byte == b'-'
}

/// A decimal number of at most 18 digits, so that it cannot overflow.
fn number(text: &str) -> Option<u64> {
    if text.is_empty() || text.len() > 18 {
        return None;
    }
    let mut value = 0;
    for &byte in text.as_bytes() {
        if !byte.is_ascii_digit() {
            return None;
        }
        value = value * 10 + (byte - b'0') as u64;
    }
    Some(value)
}

/// How many compiler processes to run: cargo's NUM_JOBS, else the machine's
/// parallelism.
fn job_count() -> usize {
    let jobs = match env::var("NUM_JOBS") {
        Ok(jobs) => number(&jobs),
        Err(_) => None,
    };
    match jobs {
        Some(jobs) if jobs > 0 => jobs as usize,
        _ => std::thread::available_parallelism().map_or(1, |n| n.get()),
    }
}

/// The environment variables consulted for a tool, most specific first:
/// `HOST_CXX`, `CXX_<host triple>` (dashes and underscores), then `CXX`.
fn tool_vars(name: &str, host: &str) -> [String; 4] {
    let mut vars = [String::from("HOST_"), String::from(name), String::from(name), String::from(name)];
    vars[0].push_str(name);
    vars[1].push('_');
    vars[1].push_str(host);
    for part in &split(host, is_dash) {
        vars[2].push('_');
        vars[2].push_str(part);
    }
    vars
}

/// The words of the first of a tool's variables that has any.
fn tool_words(name: &str, host: &str) -> Vec<String> {
    let mut words = Vec::new();
    for var in &tool_vars(name, host) {
        let Ok(value) = env::var(var) else { continue };
        for word in &split(&value, u8::is_ascii_whitespace) {
            words.push(word.to_string());
        }
        if !words.is_empty() {
            break;
        }
    }
    words
}

/// Whether a program's file stem is `name`, ignoring ASCII case
/// (`CL.EXE`). By hand: `eq_ignore_ascii_case` brings in vectorised code
/// that is slow to compile unoptimised.
fn named(stem: &OsStr, name: &str) -> bool {
    let (stem, name) = (stem.as_encoded_bytes(), name.as_bytes());
    if stem.len() != name.len() {
        return false;
    }
    for i in 0..name.len() {
        if stem[i].to_ascii_lowercase() != name[i] {
            return false;
        }
    }
    true
}

/// `prefix` followed by `path`, as one argument (`/Fo<object>` for `cl`).
fn joined(prefix: &str, path: &Path) -> OsString {
    let mut arg = OsString::from(prefix);
    arg.push(path);
    arg
}

/// One engine source and what compiling it costs.
struct Source {
    /// Relative to the engine folder with `/` separators, as in the cost
    /// table and in the units' `#include` lines.
    name: String,
    bytes: u64,
    /// Milliseconds from the cost table, else an estimate (`read_costs`).
    cost: u64,
    measured: bool,
    /// The unit the file goes into; `usize::MAX` until it is placed.
    unit: usize,
}

/// Every engine source, ordered by name so that the units do not depend on
/// the order the file system lists them in.
fn engine_sources(engine: &Path) -> Vec<Source> {
    let mut sources: Vec<Source> = Vec::new();
    let tool: &[&str] = if env::var_os("CARGO_FEATURE_EXPAND").is_some() { TOOL_DIRS } else { &[] };
    for &dir in ENGINE_DIRS.iter().chain(tool) {
        let Ok(entries) = fs::read_dir(engine.join(dir)) else { continue };
        for entry in entries {
            let Ok(entry) = entry else { continue };
            let mut name = String::from(dir);
            name.push('/');
            name.push_str(&entry.file_name().to_string_lossy());
            if !name.ends_with(".cpp") {
                continue;
            }
            let bytes = match entry.metadata() {
                Ok(meta) => meta.len(),
                Err(_) => 0,
            };
            // Insertion keeps the list ordered without a sort, whose generic
            // code would be the largest part of this script to compile.
            let mut at = sources.len();
            while at > 0 && sources[at - 1].name > name {
                at -= 1;
            }
            sources.insert(at, Source { name, bytes, cost: 0, measured: false, unit: usize::MAX });
        }
    }
    sources
}

/// Sets each source's cost: its figure in the cost table, else its size
/// scaled by the table's milliseconds per byte, else (no usable table) its
/// size alone, which is then the unit every file is counted in. A missing
/// table or a line that does not parse only makes the split less even,
/// never the build fail.
fn read_costs(engine: &Path, sources: &mut [Source]) {
    let table = fs::read_to_string(engine.join(COST_TABLE)).unwrap_or_default();
    let (mut measured_ms, mut measured_bytes) = (0, 0);
    for line in &split(&table, is_newline) {
        let fields = split(line, u8::is_ascii_whitespace);
        // Comment lines start with `#`, so their second word is no number.
        let Some(ms) = (if fields.len() == 2 { number(fields[1]) } else { None }) else { continue };
        for source in sources.iter_mut() {
            if source.name == fields[0] && !source.measured {
                source.cost = ms;
                source.measured = true;
                measured_ms += ms;
                measured_bytes += source.bytes;
            }
        }
    }
    for source in sources.iter_mut() {
        if !source.measured {
            source.cost = source.bytes;
            if measured_ms > 0 && measured_bytes > 0 {
                source.cost = source.bytes * measured_ms / measured_bytes;
            }
        }
        // Never nothing: a file adds at least its own parsing to its unit.
        if source.cost == 0 {
            source.cost = 1;
        }
    }
}

/// The costliest source not placed in a unit yet; ties go to the first by name.
fn costliest_unplaced(sources: &[Source]) -> usize {
    let mut next = usize::MAX;
    for i in 0..sources.len() {
        if sources[i].unit == usize::MAX && (next == usize::MAX || sources[i].cost > sources[next].cost) {
            next = i;
        }
    }
    next
}

/// The unit whose sources cost least so far.
fn cheapest_unit(sources: &[Source], count: usize) -> usize {
    let (mut cheapest, mut least) = (0, u64::MAX);
    for unit in 0..count {
        let mut load = 0;
        for source in sources {
            if source.unit == unit {
                load += source.cost;
            }
        }
        if load < least {
            (cheapest, least) = (unit, load);
        }
    }
    cheapest
}

/// Splits the sources into at most `jobs` unity files of similar cost (the
/// costliest remaining file onto the cheapest unit) and writes them to
/// `out_dir`. A unit is rewritten only when its content changes, so that its
/// timestamp means something to whoever looks at the output folder.
fn write_units(out_dir: &Path, sources: &mut [Source], jobs: usize) -> Vec<PathBuf> {
    let count = if jobs < sources.len() { jobs } else { sources.len() };
    for _ in 0..sources.len() {
        let next = costliest_unplaced(sources);
        sources[next].unit = cheapest_unit(sources, count);
    }

    remove_stale_units(out_dir, count);
    let mut units = Vec::with_capacity(count);
    for unit in 0..count {
        let mut text =
            String::from("// Generated by faultrix-derive's build script: one unity unit of the engine.\n");
        // The unit's files in name order. The names are relative to the
        // engine folder, which is on the include path; made of our own file
        // names and `/`, they need no escaping.
        for source in sources.iter() {
            if source.unit == unit {
                text.push_str("#include \"");
                text.push_str(&source.name);
                text.push_str("\"\n");
            }
        }
        let mut name = String::from("engine_unit_");
        name.push_str(&(unit as u64).to_string());
        name.push_str(".cpp");
        let path = out_dir.join(name);
        let unchanged = match fs::read_to_string(&path) {
            Ok(old) => old == text,
            Err(_) => false,
        };
        if !unchanged {
            if let Err(e) = fs::write(&path, text) {
                fail("cannot write", &path.display(), &e);
            }
        }
        units.push(path);
    }
    units
}

/// Units left by an earlier build with more jobs would linger in the output
/// folder; removes them with their objects and logs.
fn remove_stale_units(out_dir: &Path, count: usize) {
    let Ok(entries) = fs::read_dir(out_dir) else { return };
    for entry in entries {
        let Ok(entry) = entry else { continue };
        let path = entry.path();
        let Some(stem) = path.file_stem().and_then(OsStr::to_str) else { continue };
        let Some(index) = stem.strip_prefix("engine_unit_").and_then(number) else { continue };
        if index >= count as u64 {
            let _ = fs::remove_file(&path);
        }
    }
}

/// Compiles every unit at once, one compiler process each: there are at most
/// NUM_JOBS units, the number of jobs cargo lets this script run (cargo's
/// jobserver is not consulted). Returns the objects; fails once every
/// compiler has finished if one of them failed.
fn compile_units(compiler: &Compiler, engine: &Path, units: &[PathBuf]) -> Vec<PathBuf> {
    let ext = if compiler.msvc { "obj" } else { "o" };
    let mut objects = Vec::with_capacity(units.len());
    let mut running = Vec::with_capacity(units.len());
    for unit in units {
        let object = unit.with_extension(ext);
        let cmd = compiler.compile_command(engine, unit, &object);
        let Some(job) =
            Job::start(cmd, unit.with_extension("log"), "the C++ compiler", "set CXX to a C++20 compiler")
        else {
            // The next units would fail the same way.
            break;
        };
        running.push(job);
        objects.push(object);
    }
    let mut ok = objects.len() == units.len();
    while let Some(job) = running.pop() {
        ok &= job.finish();
    }
    if !ok {
        fail("failed to compile", &"the C++ engine", &"see the messages above");
    }
    objects
}

/// A running tool and what is needed to report its failure.
struct Job {
    cmd: Cmd,
    child: Child,
    /// The tool's output. A file rather than a pipe: nobody reads a pipe
    /// while the script waits on another process, and a long error message
    /// would fill it and stall the compiler.
    log: PathBuf,
}

impl Job {
    /// Starts `cmd` with its output going to `log`. If it cannot, reports
    /// which tool (`what`) and what the user can do about it (`hint`).
    fn start(mut cmd: Cmd, log: PathBuf, what: &str, hint: &str) -> Option<Job> {
        let (out, err) = match log_files(&log) {
            Ok(files) => files,
            Err(e) => {
                report("cannot create", &log.display(), &e);
                return None;
            }
        };
        cmd.stdin(Stdio::null()).stdout(out).stderr(err);
        match cmd.spawn() {
            Ok(child) => Some(Job { cmd, child, log }),
            Err(e) => {
                eprintln!("error: faultrix-derive: cannot run {what} {:?}: {e} ({hint})", cmd.get_program());
                None
            }
        }
    }

    /// Waits for the tool; reports its command and output if it failed.
    fn finish(mut self) -> bool {
        match self.child.wait() {
            Ok(status) if status.success() => true,
            Ok(status) => {
                let output = fs::read_to_string(&self.log).unwrap_or_default();
                eprintln!("error: faultrix-derive: {:?} failed ({status}):\n{output}", *self.cmd);
                false
            }
            Err(e) => {
                eprintln!("error: faultrix-derive: cannot wait for {:?}: {e}", self.cmd.get_program());
                false
            }
        }
    }
}

/// The tool's output file, opened twice: for its stdout and its stderr.
fn log_files(log: &Path) -> io::Result<(File, File)> {
    let out = File::create(log)?;
    let err = out.try_clone()?;
    Ok((out, err))
}

struct Compiler {
    /// The program and any words before the first flag (`ccache g++`).
    program: Vec<String>,
    flags: Vec<String>,
    msvc: bool,
    /// Whether the compiler says it is clang (`--version`).
    clang: bool,
    /// `AR` and its words, empty for the platform's archiver.
    archiver: Vec<String>,
}

impl Compiler {
    fn detect(host: &str) -> Compiler {
        let msvc = env::var("CARGO_CFG_TARGET_ENV").is_ok_and(|e| e == "msvc");
        let mut program = tool_words("CXX", host);
        if program.is_empty() {
            program.push(String::from(if msvc { "cl" } else { "c++" }));
        }
        let mut is_cl = false;
        if let Some(stem) = Path::new(&program[program.len() - 1]).file_stem() {
            is_cl = named(stem, "cl") || named(stem, "clang-cl");
        }
        let msvc = msvc && is_cl;
        let clang = !msvc && says_clang(&program);
        Compiler {
            program,
            flags: tool_words("CXXFLAGS", host),
            msvc,
            clang,
            archiver: tool_words("AR", host),
        }
    }

    fn compile_command(&self, engine: &Path, unit: &Path, object: &Path) -> Cmd {
        let mut cmd = Cmd::new(Command::new(&self.program[0]));
        cmd.args(&self.program[1..]);
        if self.msvc {
            cmd.args(MSVC_FLAGS).arg(msvc_opt_flag());
            cmd.arg(joined("/I", engine));
            cmd.args(&self.flags);
            cmd.arg(joined("/Fo", object));
        } else {
            cmd.args(GNU_FLAGS);
            if self.clang {
                cmd.args(CLANG_OPT_FLAGS);
            } else {
                cmd.arg(OPT_FLAG);
            }
            cmd.arg("-I").arg(engine);
            // User flags last, so that they can override ours.
            cmd.args(&self.flags);
            cmd.arg("-o").arg(object);
        }
        cmd.arg(unit);
        cmd
    }

    /// Archives the objects into `out_dir` as the `ARCHIVE` library.
    fn archive(&self, out_dir: &Path, objects: &[PathBuf]) {
        let path = out_dir.join(if self.msvc { ARCHIVE_FILE_MSVC } else { ARCHIVE_FILE });
        // `ar` adds to an existing archive: objects of sources that no
        // longer exist would stay in it.
        let _ = fs::remove_file(&path);
        let mut cmd = match self.archiver.first() {
            Some(ar) => Cmd::new(Command::new(ar)),
            None => Cmd::new(Command::new(if self.msvc { "lib" } else { "ar" })),
        };
        cmd.args(self.archiver.get(1..).unwrap_or_default());
        if self.msvc {
            cmd.arg("/nologo").arg(joined("/OUT:", &path));
        } else {
            cmd.arg("crs").arg(&path);
        }
        cmd.args(objects);
        let job = Job::start(cmd, out_dir.join("engine_archive.log"), "the archiver", "set AR");
        if !job.is_some_and(Job::finish) {
            fail("failed to archive", &path.display(), &"see the messages above");
        }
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
        let mut libcxx = false;
        for flag in &self.flags {
            libcxx |= flag == "-stdlib=libc++";
        }
        let os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
        libcxx |= matches!(os.as_str(), "macos" | "ios" | "freebsd" | "openbsd" | "netbsd" | "dragonfly");
        libcxx |= env::var("CARGO_CFG_TARGET_VENDOR").is_ok_and(|v| v == "apple");
        Some(String::from(if libcxx { "c++" } else { "stdc++" }))
    }
}

/// Whether `program --version` names clang (Apple's clang included). A
/// compiler that cannot be run is not clang; compiling reports it.
fn says_clang(program: &[String]) -> bool {
    let mut cmd = Cmd::new(Command::new(&program[0]));
    cmd.args(&program[1..]).arg("--version").stdin(Stdio::null()).stderr(Stdio::null());
    match cmd.output() {
        Ok(out) => out.stdout.windows(5).any(|w| w == b"clang"),
        Err(_) => false,
    }
}

/// `OPT_FLAG` in `cl`'s spelling: `/Od` for none, `/O1` for the levels that
/// optimise lightly or keep code small, `/O2` for the rest.
fn msvc_opt_flag() -> &'static str {
    match OPT_FLAG {
        "-O0" => "/Od",
        "-Og" | "-O1" | "-Os" | "-Oz" => "/O1",
        _ => "/O2",
    }
}

/// Starts `rustc` on a small crate that uses what generated `provide`
/// methods use: it compiles where `#![feature(error_generic_member_access)]`
/// is accepted (a nightly compiler, or any with RUSTC_BOOTSTRAP=1). `None`
/// if it could not even be started, which counts as a no.
fn start_probe(out_dir: &Path) -> Option<Child> {
    const PROBE_FLAGS: &[&str] =
        &["--edition=2021", "--crate-type=lib", "--crate-name=faultrix_probe", "--emit=metadata"];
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
    let source = out_dir.join("faultrix_probe.rs");
    if fs::write(&source, PROBE).is_err() {
        return None;
    }
    let mut cmd = Cmd::new(Command::new(env::var_os("RUSTC").unwrap_or_else(|| OsString::from("rustc"))));
    cmd.args(PROBE_FLAGS);
    if let Ok(target) = env::var("TARGET") {
        cmd.arg("--target").arg(target);
    }
    cmd.arg("--out-dir").arg(out_dir).arg(&source);
    cmd.stdin(Stdio::null()).stdout(Stdio::null()).stderr(Stdio::null());
    cmd.spawn().ok()
}

/// Whether the probe compiled.
fn probe_succeeded(probe: Option<Child>) -> bool {
    match probe {
        Some(mut child) => child.wait().is_ok_and(|s| s.success()),
        None => false,
    }
}
