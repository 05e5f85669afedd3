//! `cargo faultrix-expand`: `faultrix-expand` under the name cargo finds
//! subcommands by. Cargo runs `cargo-faultrix-expand faultrix-expand
//! ARGS...`; the subcommand's name is dropped and the rest goes to the
//! tool.

use std::process::ExitCode;

// The tool itself; its `main` is the other binary's.
#[allow(dead_code)]
#[path = "faultrix-expand.rs"]
mod tool;

fn main() -> ExitCode {
    let mut args = std::env::args().skip(1).peekable();
    if args.peek().is_some_and(|arg| arg == "faultrix-expand") {
        args.next();
    }
    tool::run(args)
}
