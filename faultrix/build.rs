//! Decides whether this crate compiles its `provide` support (under
//! `cfg(faultrix_can_provide)`): the macros that write generated `provide`
//! methods, and the trait that forwards requests to a source.
//!
//! It asks the compiler that builds this crate, with the same wrappers and
//! flags, to compile a small crate that uses exactly what that support uses:
//! the unstable `error_generic_member_access` feature, and
//! `allow_internal_unstable` so that the macros' expansions may use it in
//! crates that enable nothing. Where the probe compiles (a nightly compiler,
//! or any with `RUSTC_BOOTSTRAP=1`, and no `-Zallow-features` that forbids
//! these features) the support exists; elsewhere the macros expand to
//! nothing and derived errors simply have no `provide`. Lint levels among
//! the flags (`-D warnings`, `-F warnings`) do not count: the probe's lints
//! are capped.
//!
//! Every user compiles this file, unoptimised, in each cold build: it keeps
//! to plain loops and matches, and never drops the `Command` (whose
//! destructor is generic code for its map of environment changes) nor an
//! I/O error (whose destructor decodes its packed representation), since
//! what it costs to compile grows with every generic of the standard
//! library it instantiates.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::mem::{forget, ManuallyDrop};
use std::path::PathBuf;
use std::process::{Command, Stdio};

const PROBE: &str = r#"#![feature(allow_internal_unstable, error_generic_member_access)]
#![no_std]
use core::error::{Error, Request};
use core::fmt;
#[allow_internal_unstable(error_generic_member_access)]
macro_rules! offer {
    ($request:tt, $value:expr) => { $request.provide_ref::<Probe>($value) };
}
#[derive(Debug)]
pub struct Probe;
impl fmt::Display for Probe {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result { f.write_str("probe") }
}
impl Error for Probe {
    fn provide<'a>(&'a self, request: &mut Request<'a>) { offer!(request, self); }
}
pub fn find(e: &dyn Error) -> Option<&Probe> { core::error::request_ref::<Probe>(e) }
"#;

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-env-changed=RUSTC_BOOTSTRAP");
    println!("cargo:rustc-check-cfg=cfg(faultrix_can_provide)");
    if probe() {
        println!("cargo:rustc-cfg=faultrix_can_provide");
    }
}

/// Whether the probe crate compiles, as this crate would be compiled.
fn probe() -> bool {
    let Some(out_dir) = env::var_os("OUT_DIR") else { return false };
    let out_dir = PathBuf::from(out_dir);
    let source = out_dir.join("faultrix_probe.rs");
    if let Err(error) = fs::write(&source, PROBE) {
        forget(error);
        return false;
    }
    let rustc = match env::var_os("RUSTC") {
        Some(rustc) => rustc,
        None => OsString::from("rustc"),
    };
    // Cargo runs `$RUSTC_WRAPPER $RUSTC_WORKSPACE_WRAPPER $RUSTC ...`, the
    // second only for workspace members (it then sets it for their build
    // scripts); either may be unset or empty.
    let mut program = Vec::new();
    for var in ["RUSTC_WRAPPER", "RUSTC_WORKSPACE_WRAPPER"] {
        if let Some(wrapper) = env::var_os(var) {
            if !wrapper.is_empty() {
                program.push(wrapper);
            }
        }
    }
    program.push(rustc);
    let mut cmd = ManuallyDrop::new(Command::new(&program[0]));
    cmd.args(&program[1..]);
    for arg in ["--edition=2021", "--crate-type=lib", "--crate-name=faultrix_probe", "--emit=metadata"] {
        cmd.arg(arg);
    }
    // The flags of this crate's own compile, one per 0x1f-separated field.
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        let mut start = 0;
        let bytes = flags.as_bytes();
        for end in 0..=bytes.len() {
            if end == bytes.len() || bytes[end] == 0x1f {
                if start < end {
                    cmd.arg(&flags[start..end]);
                }
                start = end + 1;
            }
        }
    }
    // The probe is not the user's code: what its lints say must not decide
    // the answer. Its features raise `internal_features`, which `-D warnings`
    // would turn into an error and which no `allow` inside it can lift under
    // `-F warnings`; capping every lint, as cargo does for dependencies,
    // leaves only a missing capability to fail the compile.
    cmd.arg("--cap-lints=allow");
    if let Ok(target) = env::var("TARGET") {
        let host = env::var("HOST").unwrap_or_default();
        if !target.is_empty() && host != target {
            cmd.arg("--target").arg(&target);
        }
    }
    cmd.arg("--out-dir").arg(&out_dir).arg(&source);
    cmd.stdin(Stdio::null()).stdout(Stdio::null()).stderr(Stdio::null());
    match cmd.status() {
        Ok(status) => status.success(),
        Err(error) => {
            forget(error);
            false
        }
    }
}
