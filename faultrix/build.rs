//! Compiles `FaultrixProvide` (under `cfg(faultrix_can_provide)`) exactly when
//! the derive emits `provide` methods: the derive's build script probes the
//! compiler for the unstable generic member access feature and passes its
//! answer here, so the two crates can never disagree.

use std::env;

fn main() {
    println!("cargo:rerun-if-env-changed=DEP_FAULTRIX_ENGINE_CAN_PROVIDE");
    println!("cargo:rustc-check-cfg=cfg(faultrix_can_provide)");
    if env::var("DEP_FAULTRIX_ENGINE_CAN_PROVIDE").as_deref() == Ok("1") {
        println!("cargo:rustc-cfg=faultrix_can_provide");
    }
}
