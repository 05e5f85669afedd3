//! Detects whether the compiler accepts the unstable generic member access
//! feature (a nightly compiler, or any compiler with RUSTC_BOOTSTRAP=1).
//! Only then is `FaultrixProvide` compiled, under `cfg(faultrix_provide)`;
//! the derive makes the same check and emits `provide` methods to match.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::PathBuf;
use std::process::{Command, Stdio};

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

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-env-changed=RUSTC_BOOTSTRAP");
    println!("cargo:rustc-check-cfg=cfg(faultrix_provide)");
    if accepts_generic_member_access() {
        println!("cargo:rustc-cfg=faultrix_provide");
    }
}

fn accepts_generic_member_access() -> bool {
    let Some(out_dir) = env::var_os("OUT_DIR").map(PathBuf::from) else { return false };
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
