//! `#[faultrix(crate = ...)]`: generated code that names the runtime crate
//! through another path (a re-export, a string, `crate::`, `$crate` from a
//! macro) compiles and behaves as with the default root. That the default
//! `::faultrix` is not needed at all is shown by the workspace check in
//! `.ci/build_checks.py`, whose consumer crate has no such dependency.
#![deny(warnings)]

use std::backtrace::Backtrace;
use std::error::Error as StdError;
use std::fmt;
use std::io;

mod errors {
    pub use faultrix as runtime;
}

// Every kind of runtime path: the error trait, the source wrapper, the display
// adapter, `Var` for `:p`, `provide`, and a bound on a generic source.
#[derive(errors::runtime::Error, Debug)]
#[faultrix(crate = errors::runtime)]
#[error("{name} {ptr:p} {}", .name.len())]
pub struct Reexported<T> {
    name: String,
    ptr: *const u8,
    #[source]
    source: T,
    #[backtrace]
    backtrace: Backtrace,
}

#[derive(errors::runtime::Error, Debug)]
#[faultrix(crate = "crate::errors::runtime")]
pub enum InAString {
    #[error(transparent)]
    Io(#[from] io::Error),
    #[error("fmt")]
    Fmt {
        #[from]
        source: fmt::Error,
        #[backtrace]
        backtrace: Option<Backtrace>,
    },
    #[error("optional")]
    Optional(#[source] Option<io::Error>),
    #[error(fmt = show)]
    Custom(Code),
}

#[derive(Debug)]
pub struct Code(u32);

fn show(code: &Code, formatter: &mut fmt::Formatter) -> fmt::Result {
    write!(formatter, "custom {}", code.0)
}

// What a facade's macro writes: `$crate` names the crate that defines the
// macro, however the crate that expands it names that one.
macro_rules! facade_error {
    ($name:ident, $message:literal) => {
        #[derive($crate::errors::runtime::Error, Debug)]
        #[faultrix(crate = $crate::errors::runtime)]
        #[error($message)]
        pub struct $name {
            source: io::Error,
        }
    };
}

facade_error!(ThroughDollarCrate, "through $crate");

#[test]
fn every_root_form_works() {
    let text = "leaf".to_owned();
    let reexported = Reexported {
        name: "name".to_owned(),
        ptr: text.as_ptr(),
        source: io::Error::other("inner"),
        backtrace: Backtrace::capture(),
    };
    assert_eq!(reexported.to_string(), format!("name {:p} 4", text.as_ptr()));
    assert_eq!(reexported.source().unwrap().to_string(), "inner");

    let io: InAString = io::Error::other("io").into();
    assert_eq!(io.to_string(), "io");
    let fmt = InAString::from(fmt::Error);
    assert_eq!(fmt.to_string(), "fmt");
    assert!(matches!(fmt, InAString::Fmt { backtrace: Some(_), .. }));
    assert_eq!(fmt.source().unwrap().to_string(), fmt::Error.to_string());
    assert!(InAString::Optional(None).source().is_none());
    assert_eq!(InAString::Custom(Code(7)).to_string(), "custom 7");

    let wrapped = ThroughDollarCrate { source: io::Error::other("deep") };
    assert_eq!(wrapped.to_string(), "through $crate");
    assert_eq!(wrapped.source().unwrap().to_string(), "deep");
}

#[cfg(faultrix_can_provide)]
#[test]
fn provide_through_the_root() {
    use faultrix::__private21::request_ref;
    let error = Reexported {
        name: String::new(),
        ptr: std::ptr::null(),
        source: io::Error::other("inner"),
        backtrace: Backtrace::force_capture(),
    };
    let found = request_ref::<Backtrace>(&error).expect("the backtrace is provided");
    assert!(std::ptr::eq(found, &raw const error.backtrace));
}
