//! Compiles the C++ engine into a static library and links it into the
//! proc-macro, using nothing but the standard library.
//!
//! Every `.cpp` under `engine/{base,tokens,syntax,derive,bridge}/` is part of the
//! engine (the `CMake` build globs the same folders). To keep a user's cold
//! build short the sources are compiled as a few unity translation units,
//! one per available job, so the standard headers are parsed a few times
//! instead of once per file. The engine's sources keep file-local names in
//! per-file namespaces, which is what makes this safe. The slowest unit
//! decides when the library is ready, so the units are balanced by each
//! file's measured compile cost (`engine/unit_costs.txt`), not by its size.
//!
//! The script follows the conventions users already configure for C/C++
//! build scripts: the compiler comes from `CXX_<target>`, `HOST_CXX` or
//! `CXX` (flags from the `CXXFLAGS` family, the archiver from `AR`), may
//! carry a wrapper (`CXX="ccache g++"`), goes through `sccache` when that
//! is cargo's `RUSTC_WRAPPER`, and each compiler process beyond the first
//! takes a token from cargo's jobserver. When a compile fails, the compiler
//! is checked once for C++20, so that a compiler too old for the engine (or
//! an older mode in `CXXFLAGS`) is one line instead of its thousands of
//! errors; a build that succeeds never pays for the check. The compiles run
//! in the output folder on relative file names, so what a compiler cache
//! hashes does not depend on where the target folder is.
//!
//! Every user compiles this file, unoptimised, in each cold build, and what
//! it costs to compile grows with every statement and with every part of the
//! standard library it touches (each generic function it instantiates is
//! compiled here again). So it has no threads (the compilers are child
//! processes, polled), no sorting, no `str::parse`, `split_whitespace`,
//! `contains`, `trim`, `split_once` or `join` (small hand-written helpers do
//! the work), few closures or `Option` and `Result` combinators, few
//! iterator adaptors and `format!`s, error messages printed by two helpers,
//! and no destructor of a command, file or child process runs.

use std::env;
use std::ffi::OsString;
use std::fmt::Display;
use std::fs::{self, File, OpenOptions};
use std::io::{self, Read, Write};
use std::mem::ManuallyDrop;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};
use std::time::Duration;

/// A command that is never dropped: the script exits soon after running it,
/// and dropping one would compile `Command`'s destructor (generic code for
/// its map of environment changes) into this script, for every user. Files
/// and child processes are kept the same way: their destructors bring in
/// the standard library's check of a closed descriptor and the formatting
/// machinery it reports with.
type Cmd = ManuallyDrop<Command>;

/// Folders whose `.cpp` files make up the engine library, then the
/// `faultrix-expand` tool's C++ and the host side of the wire format it
/// drives the engine through, added to the library only when the package's
/// `expand` feature builds the tool: users of the derive never compile them.
const ALL_DIRS: &[&str] = &["base", "tokens", "syntax", "derive", "bridge", "host", "expand_tool"];
const ENGINE_DIRS: &[&str] = ALL_DIRS.split_at(5).0;

/// The tools whose environment variables the script reads.
const TOOLS: &[&str] = &["CXX", "CXXFLAGS", "AR", "CXXSTDLIB"];

/// The engine's optimisation level: a trade between the speed of every
/// derive and the cold build every user pays (`bench/RESULTS.md` holds the
/// measurements). With g++, `-Og` keeps a derive as fast as `-O1` does
/// while it compiles at little more than `-O0`'s cost. `CXXFLAGS` can
/// override it. `engine/tools/unit_costs.sh` reads this line to measure at
/// the same level.
const OPT_FLAG: &str = "-Og";
/// Clang reads `-Og` as `-O1`, whose inliner costs it about 1.7 times g++'s
/// `-Og` to compile. Inlining only the functions declared inline (the
/// containers' and tokens' small members in the headers) keeps most of that
/// saving, and a derive then runs about as fast as with g++, where without
/// any inlining it ran at less than half that speed.
const CLANG_OPT_FLAGS: &[&str] = &["-O1", "-finline-hint-functions"];

/// What every unit is compiled with, before the user's `CXXFLAGS`.
/// `NDEBUG`: an assert that fired would abort rustc itself; the engine
/// reports broken invariants with exceptions instead, which the bridge turns
/// into a panic. (Slices rather than arrays: each array length would be one
/// more generic instance to compile.)
const GNU_FLAGS: &[&str] = &["-std=c++20", "-fPIC", "-DNDEBUG"];
const MSVC_FLAGS: &[&str] = &["/nologo", "/std:c++20", "/EHsc", "/DNDEBUG"];

/// How the language modes from C++20 on end (`-std=c++20`, `-std=gnu++2b`,
/// `/std:c++latest`).
const NEW_ENOUGH_MODES: &[&str] = &["++20", "++2a", "++23", "++2b", "++26", "++2c", "++latest"];

/// The oldest compilers that build the engine: g++ 9 lacks `-std=c++20`,
/// and clang accepts it from version 10 (11 is the oldest one tested).
const MINIMUM: &str = "g++ 10, clang 11 or Visual Studio 2019 16.11";

/// What the compiler check compiles, with the engine's flags and the
/// user's: it fails where the language mode is older than C++20, which
/// `CXXFLAGS` can set, so that such a compiler gives one line instead of an
/// error for every use of a newer feature.
const CXX20_CHECK: &str = "#ifdef _MSVC_LANG\n#define FAULTRIX_STD _MSVC_LANG\n#else\n#define FAULTRIX_STD __cplusplus\n#endif\n#if FAULTRIX_STD <= 201703L\n#error the C++ engine needs C++20\n#endif\n#include <cstddef>\n";
const CXX20_CHECK_FILE: &str = "faultrix_cxx20.cpp";

/// Compile cost of each source, relative to the engine folder; written by
/// `engine/tools/unit_costs.sh`.
const COST_TABLE: &str = "unit_costs.txt";

/// The static library and its file.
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

    // Before any file is opened: the jobserver's file descriptors are
    // inherited, and must not be confused with a file of this script.
    let jobserver = Jobserver::from_env();

    emit("rerun-if-changed", &"build.rs");
    // What the build compiles and nothing else (the engine's tests, tools
    // and benchmarks live beside these folders): cargo watches a folder
    // recursively, so edits, additions and deletions of sources and headers
    // count.
    emit("rerun-if-changed", &"engine/unit_costs.txt");
    for dir in ENGINE_DIRS {
        let mut path = String::from("engine/");
        path.push_str(dir);
        emit("rerun-if-changed", &path);
    }
    for tool in TOOLS {
        for var in &tool_vars(tool, &host) {
            emit("rerun-if-env-changed", var);
        }
    }
    emit("rerun-if-env-changed", &"RUSTC_WRAPPER");

    let mut sources = engine_sources(&engine);
    if sources.is_empty() {
        let cause = "no .cpp file in base, tokens, syntax, derive or bridge";
        fail("cannot find the engine sources under", &engine.display(), &cause);
    }
    read_costs(&engine, &mut sources);
    let compiler = Compiler::detect(&host);
    let jobs = job_count();
    let units = write_units(&out_dir, &mut sources, jobs);
    let objects = compile_units(&compiler, &engine, &out_dir, &units, jobs, jobserver.as_ref());
    // The one step after the compiles: it needs every object.
    compiler.archive(&out_dir, &objects);

    if links_without_debug_info() {
        emit("rustc-link-arg", &"-Wl,--strip-debug");
    }
    emit("rustc-link-search=native", &out_dir.display());
    emit("rustc-link-lib=static", &ARCHIVE);
    if let Some(runtime) = compiler.cxx_runtime(&host) {
        emit("rustc-link-lib=dylib", &runtime);
        // Link instructions reach only the library target; the tool's
        // binary names the engine archive itself and gets the runtime here.
        if env::var_os("CARGO_FEATURE_EXPAND").is_some() {
            println!("cargo:rustc-link-arg-bins=-l{runtime}");
        }
    }
}

/// Whether the proc-macro is linked without debug information. It carries
/// the standard library, linked statically with its debug information,
/// which is most of what the linker reads and writes (5.7 of a 6 MB
/// library), and none of its own: cargo builds proc-macros without it.
/// Stripping it halves the link's work. The flag reaches every binary of
/// this package (the tool and the tests too), and is given only on the ELF
/// platforms whose linkers all take it, through rustc's usual linker
/// driver: not when the user chose another linker or passes link flags.
fn links_without_debug_info() -> bool {
    let os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    let elf = matches!(os.as_str(), "linux" | "android" | "freebsd" | "netbsd" | "openbsd" | "dragonfly");
    let flags = env::var("CARGO_ENCODED_RUSTFLAGS").unwrap_or_default();
    elf && env::var_os("RUSTC_LINKER").is_none() && !contains(&flags, "link")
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
fn split(text: &str, is_separator: fn(u8) -> bool) -> Vec<&str> {
    let mut parts = Vec::new();
    let mut start = 0;
    let mut end = 0;
    for &byte in text.as_bytes() {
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

fn is_newline(byte: u8) -> bool {
    byte == b'\n'
}

fn is_dash(byte: u8) -> bool {
    byte == b'-'
}

fn is_space(byte: u8) -> bool {
    byte.is_ascii_whitespace()
}

fn is_comma(byte: u8) -> bool {
    byte == b','
}

/// Whether `needle` occurs in `text`. By hand: `str::contains` brings in the
/// two-way string searcher, slow to compile unoptimised.
fn contains(text: &str, needle: &str) -> bool {
    let (text, needle) = (text.as_bytes(), needle.as_bytes());
    let mut at = 0;
    while at + needle.len() <= text.len() {
        if &text[at..at + needle.len()] == needle {
            return true;
        }
        at += 1;
    }
    false
}

/// The words separated by one space (a command as the user would type it).
fn spaced(words: &[String]) -> String {
    let mut text = String::new();
    for word in words {
        if !text.is_empty() {
            text.push(' ');
        }
        text.push_str(word);
    }
    text
}

/// Whether the environment variable is set to `value`.
fn env_is(name: &str, value: &str) -> bool {
    match env::var(name) {
        Ok(set) => set == value,
        Err(_) => false,
    }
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
        value = value * 10 + u64::from(byte - b'0');
    }
    Some(value)
}

/// How many compiler processes to run: cargo's `NUM_JOBS`, else the machine's
/// parallelism.
// The count is bounded before the cast, so nothing is cut.
#[allow(clippy::cast_possible_truncation)]
fn job_count() -> usize {
    if let Ok(jobs) = env::var("NUM_JOBS") {
        if let Some(jobs) = number(&jobs) {
            if jobs > 0 && jobs <= 1 << 16 {
                return jobs as usize;
            }
        }
    }
    match std::thread::available_parallelism() {
        Ok(jobs) => jobs.get(),
        Err(_) => 1,
    }
}

/// The environment variables consulted for a tool, in the order C/C++
/// build scripts use: `CXX_<target triple>` (with dashes, then with
/// underscores), `HOST_CXX` (a proc-macro is always a host build), `CXX`.
fn tool_vars(name: &str, host: &str) -> [String; 4] {
    let mut vars = [String::from(name), String::from(name), String::from("HOST_"), String::from(name)];
    vars[0].push('_');
    vars[0].push_str(host);
    for part in &split(host, is_dash) {
        vars[1].push('_');
        vars[1].push_str(part);
    }
    vars[2].push_str(name);
    vars
}

/// The words of the first of a tool's variables that has any. For a
/// program (`CXX`, `AR`) a value naming an existing file is that one word,
/// so that a path with spaces works; otherwise the words are a wrapper and
/// the program (`ccache g++`), or a list of flags.
fn tool_words(name: &str, host: &str, program: bool) -> Vec<String> {
    let mut words = Vec::new();
    for var in &tool_vars(name, host) {
        let Ok(value) = env::var(var) else { continue };
        if program && Path::new(&value).is_file() {
            words.push(value);
            break;
        }
        for word in &split(&value, is_space) {
            words.push(String::from(*word));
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
fn named(program: &Path, name: &str) -> bool {
    let Some(stem) = program.file_stem() else { return false };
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
// `.cpp` exactly, as CMake's `*.cpp` glob takes them: both builds must see
// the same files.
#[allow(clippy::case_sensitive_file_extension_comparisons)]
fn engine_sources(engine: &Path) -> Vec<Source> {
    let mut sources: Vec<Source> = Vec::new();
    let dirs = if env::var_os("CARGO_FEATURE_EXPAND").is_some() { ALL_DIRS } else { ENGINE_DIRS };
    for &dir in dirs {
        let Ok(entries) = fs::read_dir(engine.join(dir).as_path()) else { continue };
        for entry in entries {
            let Ok(entry) = entry else { continue };
            let file = entry.file_name();
            // Every engine source has an ASCII name.
            let Some(file) = file.to_str() else { continue };
            if !file.ends_with(".cpp") {
                continue;
            }
            let mut name = String::from(dir);
            name.push('/');
            name.push_str(file);
            let bytes = match entry.metadata() {
                Ok(meta) => meta.len(),
                Err(_) => 0,
            };
            // Insertion keeps the list ordered without a sort, whose generic
            // code would be the largest part of this script to compile.
            sources.push(Source { name, bytes, cost: 0, measured: false, unit: usize::MAX });
            let mut at = sources.len() - 1;
            while at > 0 && sources[at - 1].name > sources[at].name {
                sources.swap(at - 1, at);
                at -= 1;
            }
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
    let table = fs::read_to_string(engine.join(COST_TABLE).as_path()).unwrap_or_default();
    let (mut measured_ms, mut measured_bytes) = (0, 0);
    for line in &split(&table, is_newline) {
        let fields = split(line, is_space);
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
/// timestamp means something to whoever looks at the output folder. Returns
/// the units' file names, which the compiler is given relative to
/// `out_dir`.
fn write_units(out_dir: &Path, sources: &mut [Source], jobs: usize) -> Vec<String> {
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
        let path = out_dir.join(name.as_str());
        let unchanged = match fs::read_to_string(path.as_path()) {
            Ok(old) => old == text,
            Err(_) => false,
        };
        if !unchanged {
            if let Err(e) = fs::write(path.as_path(), text.as_bytes()) {
                fail("cannot write", &path.display(), &e);
            }
        }
        units.push(name);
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
        let Some(stem) = path.file_stem() else { continue };
        let Some(stem) = stem.to_str() else { continue };
        let Some(index) = stem.strip_prefix("engine_unit_") else { continue };
        let Some(index) = number(index) else { continue };
        if index >= count as u64 {
            let _ = fs::remove_file(&path);
        }
    }
}

/// Compiles the units, one compiler process each and at most `NUM_JOBS` at
/// once. The first process runs on the token cargo gave this script; each
/// further one holds a token of cargo's jobserver, taken when one is free
/// and returned when the process ends, so that the compilers and cargo's
/// other jobs together stay within `-j`. Without threads, waiting for a
/// token and for the compilers is one loop that polls both. Returns the
/// objects' file names; fails once every compiler has finished if one of
/// them failed.
fn compile_units(
    compiler: &Compiler,
    engine: &Path,
    out_dir: &Path,
    units: &[String],
    limit: usize,
    jobserver: Option<&Jobserver>,
) -> Vec<String> {
    let ext = if compiler.msvc { ".obj" } else { ".o" };
    let mut objects = Vec::with_capacity(units.len());
    // Each running job with the jobserver token it holds; `None` for the
    // job on this script's own token.
    let mut running: Vec<(Job, Option<u8>)> = Vec::with_capacity(units.len());
    let mut own_token_free = true;
    let mut ok = true;
    // What the failed compiles printed, shown once every compile has ended
    // and the compiler is known to compile C++20.
    let mut failures = String::new();
    loop {
        let mut i = 0;
        while i < running.len() {
            if let Ok(None) = running[i].0.child.try_wait() {
                i += 1;
                continue;
            }
            let (job, token) = running.swap_remove(i);
            ok &= job.finish(&mut failures);
            if let Some(token) = token {
                release(jobserver, token);
            } else {
                own_token_free = true;
            }
        }
        let next = objects.len();
        if ok && next < units.len() {
            let token = if own_token_free {
                Some(None)
            } else if running.len() < limit {
                acquire(jobserver).map(Some)
            } else {
                None
            };
            if let Some(token) = token {
                let unit = &units[next];
                let mut object = String::from(&unit[..unit.len() - 4]);
                object.push_str(ext);
                let cmd = compiler.compile_command(engine, out_dir, unit, &object);
                let mut log = String::from(&unit[..unit.len() - 4]);
                log.push_str(".log");
                if let Some(job) = Job::start(
                    cmd,
                    out_dir.join(log.as_str()),
                    "the C++ compiler",
                    "set CXX to a C++20 compiler",
                ) {
                    own_token_free &= token.is_some();
                    running.push((job, token));
                    objects.push(object);
                    continue;
                }
                // The next units would fail the same way.
                ok = false;
                if let Some(token) = token {
                    release(jobserver, token);
                }
            }
        }
        if running.is_empty() && (!ok || objects.len() == units.len()) {
            break;
        }
        std::thread::sleep(Duration::from_millis(5));
    }
    if !ok {
        // Only a compiler that ran and failed can be too old; one that could
        // not be started was reported as such.
        if !failures.is_empty() {
            compiler.check_cxx20(out_dir);
        }
        eprint!("{failures}");
        fail("failed to compile", &"the C++ engine", &"see the messages above");
    }
    objects
}

/// Cargo's jobserver, from `CARGO_MAKEFLAGS`: a pipe or a named pipe
/// (`--jobserver-auth=R,W` or `--jobserver-auth=fifo:PATH`) that holds one
/// byte per free job slot. Reading a byte takes a slot; writing it back
/// returns it. Reads must not block (a blocked read could wait for a slot
/// while this script's own compiles have finished), so the read side is
/// opened anew in non-blocking mode, which needs the platform's flag value:
/// where it is not known here, or the jobserver cannot be opened, the
/// script runs its `NUM_JOBS` processes on its own.
struct Jobserver {
    read: ManuallyDrop<File>,
    write: ManuallyDrop<File>,
}

impl Jobserver {
    fn from_env() -> Option<Jobserver> {
        let Ok(flags) = env::var("CARGO_MAKEFLAGS") else { return None };
        let mut auth = None;
        for word in &split(&flags, is_space) {
            if let Some(value) = word.strip_prefix("--jobserver-auth=") {
                auth = Some(value);
            } else if let Some(value) = word.strip_prefix("--jobserver-fds=") {
                auth = Some(value);
            }
        }
        let auth = auth?;
        let (read, write) = if let Some(fifo) = auth.strip_prefix("fifo:") {
            (PathBuf::from(fifo), PathBuf::from(fifo))
        } else {
            let fds = split(auth, is_comma);
            if fds.len() != 2 {
                return None;
            }
            (inherited_fd(fds[0])?, inherited_fd(fds[1])?)
        };
        if !is_fifo(&read) {
            return None;
        }
        let mut options = OpenOptions::new();
        options.read(true);
        nonblocking(&mut options)?;
        // Binding the error moves it out of the result, so that no path
        // drops the result whole, which would bring in a file's destructor.
        let read = match options.open(read) {
            Ok(file) => ManuallyDrop::new(file),
            Err(_error) => return None,
        };
        let write = match OpenOptions::new().write(true).open(write) {
            Ok(file) => ManuallyDrop::new(file),
            Err(_error) => return None,
        };
        Some(Jobserver { read, write })
    }
}

/// A file descriptor this process inherited, as a path that opens it anew
/// (Linux only: elsewhere `/dev/fd` duplicates the descriptor, with the
/// blocking mode it shares with cargo).
fn inherited_fd(fd: &str) -> Option<PathBuf> {
    if !cfg!(target_os = "linux") {
        return None;
    }
    number(fd)?;
    let mut path = String::from("/proc/self/fd/");
    path.push_str(fd);
    Some(PathBuf::from(path))
}

#[cfg(unix)]
fn is_fifo(path: &Path) -> bool {
    use std::os::unix::fs::FileTypeExt;
    match fs::metadata(path) {
        Ok(meta) => meta.file_type().is_fifo(),
        Err(_) => false,
    }
}

#[cfg(not(unix))]
fn is_fifo(_: &Path) -> bool {
    false
}

/// Sets `O_NONBLOCK`, if its value on this platform is known here.
#[cfg(unix)]
fn nonblocking(options: &mut OpenOptions) -> Option<()> {
    use std::os::unix::fs::OpenOptionsExt;
    let flag = if cfg!(any(
        target_os = "macos",
        target_os = "ios",
        target_os = "freebsd",
        target_os = "netbsd",
        target_os = "openbsd",
        target_os = "dragonfly"
    )) {
        0x4
    } else if cfg!(all(
        any(target_os = "linux", target_os = "android"),
        any(
            target_arch = "x86",
            target_arch = "x86_64",
            target_arch = "arm",
            target_arch = "aarch64",
            target_arch = "riscv64",
            target_arch = "powerpc",
            target_arch = "powerpc64",
            target_arch = "s390x",
            target_arch = "loongarch64"
        )
    )) {
        0o4000
    } else {
        return None;
    };
    options.custom_flags(flag);
    Some(())
}

#[cfg(not(unix))]
fn nonblocking(_: &mut OpenOptions) -> Option<()> {
    None
}

/// A free job slot's token, if there is one now. Without a jobserver every
/// slot up to `NUM_JOBS` is free.
fn acquire(jobserver: Option<&Jobserver>) -> Option<u8> {
    let Some(jobserver) = jobserver else { return Some(b'+') };
    let mut token = [0u8];
    match (&*jobserver.read).read(&mut token) {
        Ok(1) => Some(token[0]),
        _ => None,
    }
}

/// Returns a token taken by `acquire`. A failed write loses the slot for
/// the rest of cargo's run, which is all that can happen then.
fn release(jobserver: Option<&Jobserver>, token: u8) {
    if let Some(jobserver) = jobserver {
        let _ = (&*jobserver.write).write(&[token]);
    }
}

/// A running tool and what is needed to report its failure.
struct Job {
    cmd: Cmd,
    child: ManuallyDrop<Child>,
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
        cmd.stdin(Stdio::null());
        cmd.stdout(ManuallyDrop::into_inner(out));
        cmd.stderr(ManuallyDrop::into_inner(err));
        // Shown by `cargo build -vv`, which prints what the script prints.
        println!("running: {:?}", *cmd);
        match cmd.spawn() {
            Ok(child) => Some(Job { cmd, child: ManuallyDrop::new(child), log }),
            Err(e) => {
                eprintln!("error: faultrix-derive: cannot run {what} {:?}: {e} ({hint})", cmd.get_program());
                None
            }
        }
    }

    /// Waits for the tool; if it failed, adds its command and output to
    /// `failures`, for the caller to print.
    fn finish(mut self, failures: &mut String) -> bool {
        let report = match self.child.wait() {
            Ok(status) if status.success() => return true,
            Ok(status) => {
                let output = fs::read_to_string(self.log.as_path()).unwrap_or_default();
                format!("error: faultrix-derive: {:?} failed ({status}):\n{output}\n", *self.cmd)
            }
            Err(e) => format!("error: faultrix-derive: cannot wait for {:?}: {e}\n", self.cmd.get_program()),
        };
        failures.push_str(&report);
        false
    }
}

/// The tool's output file, opened twice: for its stdout and its stderr.
fn log_files(log: &Path) -> io::Result<(ManuallyDrop<File>, ManuallyDrop<File>)> {
    let out = ManuallyDrop::new(File::create(log)?);
    let err = ManuallyDrop::new(out.try_clone()?);
    Ok((out, err))
}

struct Compiler {
    /// The program and any words before it (`ccache g++`), and `sccache`
    /// first when the script added it.
    program: Vec<String>,
    flags: Vec<String>,
    msvc: bool,
    /// The first line the compiler prints about itself.
    version: String,
    /// Whether the compiler says it is clang (`--version`).
    clang: bool,
    /// `AR` and its words, empty for the platform's archiver.
    archiver: Vec<String>,
}

impl Compiler {
    /// Finds the compiler and asks it what it is; the build stops with one
    /// line that says what to do when there is none to run.
    fn detect(host: &str) -> Compiler {
        let msvc = env_is("CARGO_CFG_TARGET_ENV", "msvc");
        let mut program = tool_words("CXX", host, true);
        if program.is_empty() {
            program.push(String::from(if msvc { "cl" } else { "c++" }));
        }
        let last = Path::new(&program[program.len() - 1]);
        let msvc = msvc && (named(last, "cl") || named(last, "clang-cl"));
        // `cl` has no `--version`; running it bare prints its banner.
        let version = version_line(&program, if msvc { None } else { Some("--version") });
        let mut compiler = Compiler {
            clang: contains(&version, "clang"),
            version,
            program,
            flags: tool_words("CXXFLAGS", host, false),
            msvc,
            archiver: tool_words("AR", host, true),
        };
        // A compiler cache that serves Rust serves the engine too. Not when
        // `CXX` names a wrapper of its own.
        if let Ok(wrapper) = env::var("RUSTC_WRAPPER") {
            if named(Path::new(&wrapper), "sccache") && compiler.program.len() == 1 {
                let program = std::mem::replace(&mut compiler.program[0], wrapper);
                compiler.program.push(program);
            }
        }
        compiler
    }

    /// The compiler's flags for the engine, without the step (`-c`).
    fn base_command(&self, engine: &Path, out_dir: &Path) -> Cmd {
        let mut cmd = Cmd::new(Command::new(&self.program[0]));
        cmd.args(&self.program[1..]);
        // Relative file names in the output folder: nothing the compiler
        // hashes or writes into the object names the target folder.
        cmd.current_dir(out_dir);
        if self.msvc {
            cmd.args(MSVC_FLAGS).arg(msvc_opt_flag());
            cmd.arg(joined("/I", engine));
        } else {
            cmd.args(GNU_FLAGS);
            if self.clang {
                cmd.args(CLANG_OPT_FLAGS);
            } else {
                cmd.arg(OPT_FLAG);
            }
            cmd.arg("-I").arg(engine);
        }
        // User flags last, so that they can override ours.
        cmd.args(self.flags.as_slice());
        if let Some(flag) = self.lto_override() {
            cmd.arg(flag);
        }
        cmd
    }

    /// The flag that keeps the engine out of link-time optimisation when
    /// the user's flags ask for it. rustc links the engine as a plain
    /// archive, and an archive of LTO bytecode (`-flto`, MSVC's `/GL`)
    /// holds none of the symbols the derive needs, which rustc reports as
    /// a missing `faultrix_derive` crate. A derive gains nothing from LTO.
    fn lto_override(&self) -> Option<&'static str> {
        let mut lto = false;
        for flag in &self.flags {
            if self.msvc {
                lto |= flag == "/GL" || flag == "-GL";
            } else if flag.starts_with("-flto") {
                lto = true;
            } else if flag == "-fno-lto" {
                lto = false;
            }
        }
        if !lto {
            return None;
        }
        Some(if self.msvc { "/GL-" } else { "-fno-lto" })
    }

    /// The user's language-mode flag when it is older than C++20 (the last
    /// `-std=`, `/std:` or `-std:` of `CXXFLAGS`, which wins over ours).
    fn older_language_flag(&self) -> Option<&str> {
        let mut last = None;
        for flag in &self.flags {
            if flag.starts_with("-std=") || flag.starts_with("/std:") || flag.starts_with("-std:") {
                last = Some(flag.as_str());
            }
        }
        let flag = last?;
        for mode in NEW_ENOUGH_MODES {
            if flag.ends_with(mode) {
                return None;
            }
        }
        Some(flag)
    }

    fn compile_command(&self, engine: &Path, out_dir: &Path, unit: &str, object: &str) -> Cmd {
        let mut cmd = self.base_command(engine, out_dir);
        if self.msvc {
            cmd.arg("/c").arg(joined("/Fo", Path::new(object)));
        } else {
            cmd.arg("-c").arg("-o").arg(object);
        }
        cmd.arg(unit);
        cmd
    }

    /// After a failed compile: compiles a file that fails unless the
    /// language mode is C++20 or newer, with the engine's flags and the
    /// user's, and stops the build with one line that says what to do if
    /// it fails. The compiler's own messages go to a log: an old compiler,
    /// or `CXXFLAGS` with `-std=c++11`, prints thousands of lines for the
    /// engine.
    fn check_cxx20(&self, out_dir: &Path) {
        let source = out_dir.join(CXX20_CHECK_FILE);
        if let Err(e) = fs::write(source.as_path(), CXX20_CHECK.as_bytes()) {
            fail("cannot write", &source.display(), &e);
        }
        let mut cmd = self.base_command(Path::new("."), out_dir);
        cmd.arg(if self.msvc { "/Zs" } else { "-fsyntax-only" }).arg(CXX20_CHECK_FILE);
        let passed = match Job::start(cmd, out_dir.join("faultrix_cxx20.log"), "the C++ compiler", "") {
            Some(mut job) => match job.child.wait() {
                Ok(status) => status.success(),
                Err(_) => false,
            },
            None => false,
        };
        if !passed {
            if let Some(flag) = self.older_language_flag() {
                let cause = "a language mode older than the C++20 the engine needs; drop it from CXXFLAGS \
                             (the build script sets the mode itself)";
                fail("CXXFLAGS sets", &flag, &cause);
            }
            let mut flags = String::new();
            if !self.flags.is_empty() {
                flags.push_str(" with CXXFLAGS \"");
                flags.push_str(&spaced(&self.flags));
                flags.push('"');
            }
            eprintln!(
                "error: faultrix-derive: the C++ compiler `{}` ({}){flags} does not compile C++20; \
                 faultrix needs {MINIMUM} or newer (set CXX to one)",
                spaced(&self.program),
                self.version
            );
            std::process::exit(1);
        }
    }

    /// Archives the objects into `out_dir` as the `ARCHIVE` library.
    fn archive(&self, out_dir: &Path, objects: &[String]) {
        let file = if self.msvc { ARCHIVE_FILE_MSVC } else { ARCHIVE_FILE };
        let path = out_dir.join(file);
        // `ar` adds to an existing archive: objects of sources that no
        // longer exist would stay in it.
        let _ = fs::remove_file(&path);
        let mut cmd = match self.archiver.first() {
            Some(ar) => Cmd::new(Command::new(ar)),
            None => Cmd::new(Command::new(if self.msvc { "lib" } else { "ar" })),
        };
        if self.archiver.len() > 1 {
            cmd.args(&self.archiver[1..]);
        }
        cmd.current_dir(out_dir);
        if self.msvc {
            cmd.arg("/nologo").arg(joined("/OUT:", Path::new(file)));
        } else {
            cmd.arg("crs").arg(file);
        }
        cmd.args(objects);
        let mut failures = String::new();
        let done = match Job::start(cmd, out_dir.join("engine_archive.log"), "the archiver", "set AR") {
            Some(job) => job.finish(&mut failures),
            None => false,
        };
        if !done {
            eprint!("{failures}");
            fail("failed to archive", &path.display(), &"see the messages above");
        }
    }

    /// The C++ runtime library to link, if the platform needs one named.
    /// Linking it explicitly keeps the dynamic loader from binding the
    /// engine to whatever C++ runtime the compiler process happens to carry.
    fn cxx_runtime(&self, host: &str) -> Option<String> {
        // Set but empty: link none.
        for var in &tool_vars("CXXSTDLIB", host) {
            if let Ok(lib) = env::var(var) {
                return if lib.is_empty() { None } else { Some(lib) };
            }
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
        libcxx |= env_is("CARGO_CFG_TARGET_VENDOR", "apple");
        Some(String::from(if libcxx { "c++" } else { "stdc++" }))
    }
}

/// The first line the compiler prints about itself (`g++ (Debian 12.2.0)
/// 12.2.0`, `Debian clang version 14.0.6`), or the build stops here with
/// one line when there is no compiler to run.
fn version_line(program: &[String], arg: Option<&str>) -> String {
    let mut cmd = Cmd::new(Command::new(&program[0]));
    cmd.args(&program[1..]).stdin(Stdio::null());
    if let Some(arg) = arg {
        cmd.arg(arg);
    }
    let out = match cmd.output() {
        Ok(out) => out,
        Err(e) => {
            eprintln!(
                "error: faultrix-derive: no C++ compiler found: cannot run `{}` ({e}); install one \
                 (Debian or Ubuntu: apt install g++; macOS: xcode-select --install; Windows: Visual Studio \
                 Build Tools with the C++ workload) or set CXX to a C++20 compiler",
                spaced(program)
            );
            std::process::exit(1);
        }
    };
    let text = if out.stdout.is_empty() { out.stderr } else { out.stdout };
    first_line(&text)
}

/// The first line of a tool's output that has any text, without the white
/// space around it; bytes outside ASCII (a localised banner) become `?`.
/// By hand: lossy UTF-8 decoding and `trim` are slow to compile unoptimised.
fn first_line(text: &[u8]) -> String {
    let mut line = String::new();
    // The length up to the last character that is not white space.
    let mut end = 0;
    for &byte in text {
        if byte == b'\n' && end > 0 {
            break;
        }
        if is_space(byte) {
            if end > 0 {
                line.push(char::from(byte));
            }
            continue;
        }
        line.push(if byte.is_ascii() { char::from(byte) } else { '?' });
        end = line.len();
    }
    line.truncate(end);
    if line.is_empty() {
        line.push_str("unknown version");
    }
    line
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
