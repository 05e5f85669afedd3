//! `faultrix-expand`: prints what `#[derive(Error)]` generates for every
//! item of a Rust source file that derives it.
//!
//! All of the work (lexing, finding the items, running the derive,
//! rendering diagnostics) is done by the engine that the proc-macro loads,
//! linked into this binary by the same build script; this file reads the
//! arguments and the files, hands each file to the engine, pipes the result
//! through `rustfmt` when it can, and prints it. `cargo-faultrix-expand`
//! runs the same code as a cargo subcommand.

use std::io::{self, Read, Write};
use std::process::{Command, ExitCode, Stdio};

/// The wire format's capability flag for generated `provide` methods.
const FLAG_CAN_PROVIDE: u32 = 1 << 1;

const HELP: &str = "\
faultrix-expand: show what #[derive(Error)] generates

Usage: faultrix-expand [OPTIONS] [FILE...]
       cargo faultrix-expand [OPTIONS] [FILE...]

Reads each Rust source FILE (standard input when there is none, or for
`-`), finds every struct, enum and union whose #[derive(...)] names Error
(also as a path such as faultrix::Error, and under #[cfg_attr(..., derive(...))]),
in modules, functions and impl blocks, and prints each item followed by the
code the derive generates for it. It runs the same engine the compiler
loads. The output is formatted by rustfmt when rustfmt is on the PATH.

Mistakes the derive reports print as rustc prints them (error, file, line,
column, the source line and a caret), on standard error; so does a file
that cannot be lexed. cfg and cfg_attr conditions are not evaluated: every
cfg_attr is applied, every field kept. Items inside macro invocations
(macro_rules! bodies included) are not searched.

Options:
  --no-format    print the generated code without running rustfmt
  -h, --help     print this help
  -V, --version  print the version

The output is what every compiler gets: a `provide` method appears as a
call of the runtime's provide_method! macro, which a compiler with the
unstable request API (nightly) expands into the method, and any other
compiler into nothing.

Exit status: 0 when no diagnostic was reported, 1 when one was, 2 when a
file could not be read or the tool failed.
";

// The archive the build script makes (and links into the proc-macro);
// link instructions from a build script reach only the library target.
#[link(name = "faultrix_engine", kind = "static")]
extern "C" {
    fn faultrix_expand_source(
        source: *const u8,
        source_len: usize,
        file: *const u8,
        file_len: usize,
        flags: u32,
        out: *mut *mut u8,
        out_len: *mut usize,
        err: *mut *mut u8,
        err_len: *mut usize,
    ) -> i32;
    fn faultrix_engine_free(out: *mut u8, out_len: usize);
}

/// A buffer the engine handed out, released on drop.
struct EngineText {
    ptr: *mut u8,
    len: usize,
}

impl EngineText {
    fn text(&self) -> String {
        if self.ptr.is_null() || self.len == 0 {
            return String::new();
        }
        // SAFETY: the engine handed out `len` initialised bytes at `ptr`,
        // valid until `faultrix_engine_free` runs in `drop`.
        let bytes = unsafe { std::slice::from_raw_parts(self.ptr, self.len) };
        String::from_utf8_lossy(bytes).into_owned()
    }
}

impl Drop for EngineText {
    fn drop(&mut self) {
        if !self.ptr.is_null() {
            // SAFETY: exactly what the engine returned, freed once.
            unsafe { faultrix_engine_free(self.ptr, self.len) }
        }
    }
}

/// What the engine made of one file: generated text, diagnostics, status.
fn expand(source: &[u8], file: &str, flags: u32) -> (String, String, i32) {
    let mut out = EngineText { ptr: std::ptr::null_mut(), len: 0 };
    let mut err = EngineText { ptr: std::ptr::null_mut(), len: 0 };
    // SAFETY: both inputs are live slices the engine only reads during the
    // call; it writes the four out parameters.
    let status = unsafe {
        faultrix_expand_source(
            source.as_ptr(),
            source.len(),
            file.as_ptr(),
            file.len(),
            flags,
            &mut out.ptr,
            &mut out.len,
            &mut err.ptr,
            &mut err.len,
        )
    };
    (out.text(), err.text(), status)
}

/// `text` formatted by rustfmt, or `None` when rustfmt is not available or
/// does not accept it.
fn rustfmt(text: &str) -> Option<String> {
    let mut child = Command::new("rustfmt")
        .args(["--edition", "2021"])
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .stderr(Stdio::null())
        .spawn()
        .ok()?;
    let mut stdin = child.stdin.take()?;
    let input = text.to_owned();
    // Written from a thread: rustfmt may start writing before it has read
    // everything, and both pipes have limited room.
    let writer = std::thread::spawn(move || stdin.write_all(input.as_bytes()));
    let output = child.wait_with_output().ok()?;
    let written = writer.join().ok()?.is_ok();
    if !written || !output.status.success() {
        return None;
    }
    String::from_utf8(output.stdout).ok()
}

struct Options {
    format: bool,
    files: Vec<String>,
}

fn parse_args(args: impl Iterator<Item = String>) -> Result<Options, String> {
    let mut options = Options { format: true, files: Vec::new() };
    let mut only_files = false;
    for arg in args {
        if only_files || arg == "-" || !arg.starts_with('-') {
            options.files.push(arg);
            continue;
        }
        match arg.as_str() {
            "--" => only_files = true,
            "--no-format" => options.format = false,
            "-h" | "--help" => {
                print!("{HELP}");
                std::process::exit(0);
            }
            "-V" | "--version" => {
                println!("faultrix-expand {}", env!("CARGO_PKG_VERSION"));
                std::process::exit(0);
            }
            _ => return Err(format!("unknown option `{arg}` (see --help)")),
        }
    }
    if options.files.is_empty() {
        options.files.push(String::from("-"));
    }
    Ok(options)
}

fn read(file: &str) -> io::Result<Vec<u8>> {
    if file == "-" {
        let mut bytes = Vec::new();
        io::stdin().read_to_end(&mut bytes)?;
        Ok(bytes)
    } else {
        std::fs::read(file)
    }
}

fn main() -> ExitCode {
    run(std::env::args().skip(1))
}

/// The tool over its arguments (the program name left out).
pub fn run(args: impl Iterator<Item = String>) -> ExitCode {
    let options = match parse_args(args) {
        Ok(options) => options,
        Err(message) => {
            eprintln!("error: {message}");
            return ExitCode::from(2);
        }
    };
    let mut worst = 0;
    let mut stdout = io::stdout().lock();
    for file in &options.files {
        let source = match read(file) {
            Ok(source) => source,
            Err(e) => {
                eprintln!("error: cannot read {file}: {e}");
                worst = 2;
                continue;
            }
        };
        let name = if file == "-" { "<stdin>" } else { file };
        let (text, diagnostics, status) = expand(&source, name, FLAG_CAN_PROVIDE);
        let formatted = if options.format && !text.is_empty() { rustfmt(&text) } else { None };
        let _ = stdout.write_all(formatted.as_deref().unwrap_or(&text).as_bytes());
        let _ = stdout.flush();
        if !diagnostics.is_empty() {
            eprint!("{diagnostics}");
            if !diagnostics.ends_with('\n') {
                eprintln!();
            }
        }
        worst = worst.max(status);
    }
    ExitCode::from(u8::try_from(worst.clamp(0, 2)).unwrap_or(2))
}
