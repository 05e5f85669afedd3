//! Derived types whose generated code leans on the runtime crate: paths in
//! messages, pointer formatting, `dyn Error` sources, and catch-all error
//! types as `#[from]` and transparent sources.
#![deny(warnings)]

use std::error::Error as StdError;
use std::fmt;
use std::ops::Deref;
use std::path::PathBuf;

use faultrix::Error;

#[derive(Error, Debug)]
#[error("cannot open {path} (also {}): {reason}", .alt.display())]
pub struct OpenError {
    path: PathBuf,
    alt: PathBuf,
    reason: String,
}

#[test]
fn paths_display_in_messages() {
    let error = OpenError { path: "/etc/app.toml".into(), alt: "app.toml".into(), reason: "denied".into() };
    assert_eq!(error.to_string(), "cannot open /etc/app.toml (also app.toml): denied");
}

#[derive(Error, Debug)]
#[error("at {at:p}, {raw:p}")]
pub struct Pointers<'a> {
    at: &'a u64,
    raw: *const u64,
}

#[test]
fn pointer_placeholders_print_the_field_as_pointer_format_does() {
    let value = 5u64;
    let error = Pointers { at: &value, raw: ptr_of(&value) };
    assert_eq!(error.to_string(), format!("at {:p}, {:p}", &value, ptr_of(&value)));
    assert_eq!(error.to_string(), format!("at {:p}, {:p}", error.at, error.raw));
}

fn ptr_of(v: &u64) -> *const u64 {
    v
}

#[derive(Error, Debug)]
pub enum Task {
    #[error("task failed")]
    Boxed(#[source] Box<dyn StdError + Send + Sync>),
    #[error("task failed locally")]
    Local(#[source] Box<dyn StdError>),
    #[error("maybe failed")]
    Maybe { source: Option<Box<dyn StdError + Send + Sync + 'static>> },
}

#[test]
fn dyn_error_sources() {
    let boxed = Task::Boxed("disk on fire".into());
    assert_eq!(boxed.source().unwrap().to_string(), "disk on fire");
    let local = Task::Local(Box::new(fmt::Error));
    assert!(local.source().unwrap().downcast_ref::<fmt::Error>().is_some());
    assert!(Task::Maybe { source: None }.source().is_none());
    let some = Task::Maybe { source: Some("late".into()) };
    assert_eq!(some.source().unwrap().to_string(), "late");
}

/// Not an error itself, but dereferences to one, as catch-all error types
/// do; it must serve as a `#[from]` and as a transparent source.
#[derive(Debug)]
pub struct CatchAll(Box<dyn StdError + Send + Sync>);

impl Deref for CatchAll {
    type Target = dyn StdError + Send + Sync + 'static;
    fn deref(&self) -> &Self::Target {
        &*self.0
    }
}

impl fmt::Display for CatchAll {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        fmt::Display::fmt(&*self.0, f)
    }
}

#[derive(Error, Debug)]
pub enum AppError {
    #[error("config: {0}")]
    Config(#[from] CatchAll),
    #[error(transparent)]
    Other(CatchAll),
}

#[derive(Error, Debug)]
#[error(transparent)]
pub struct Opaque(#[from] CatchAll);

#[test]
fn catch_all_types_as_from_and_transparent_sources() {
    #[derive(Error, Debug)]
    #[error("root cause")]
    struct Root;

    #[derive(Error, Debug)]
    #[error("middle")]
    struct Middle(#[source] Root);

    let config: AppError = CatchAll(Box::new(Root)).into();
    assert_eq!(config.to_string(), "config: root cause");
    assert!(config.source().unwrap().downcast_ref::<Root>().is_some());

    // Transparent: Display and source both come from the wrapped error.
    let other = AppError::Other(CatchAll(Box::new(Middle(Root))));
    assert_eq!(other.to_string(), "middle");
    assert!(other.source().unwrap().downcast_ref::<Root>().is_some());

    let opaque = Opaque::from(CatchAll(Box::new(Middle(Root))));
    assert_eq!(opaque.to_string(), "middle");
    assert!(opaque.source().unwrap().downcast_ref::<Root>().is_some());
}

/// A module with its own `Error` type still imports the derive by name.
mod own_error_type {
    use faultrix::Error;

    #[derive(Error, Debug)]
    pub enum Error {
        #[error("parse error at {0}")]
        Parse(usize),
        #[error(transparent)]
        Io(#[from] std::io::Error),
    }

    pub fn fail() -> Result<(), Error> {
        Err(Error::Parse(7))
    }
}

#[test]
fn derive_name_does_not_clash_with_a_local_error_type() {
    assert_eq!(own_error_type::fail().unwrap_err().to_string(), "parse error at 7");
    let io: own_error_type::Error = std::io::Error::other("gone").into();
    assert_eq!(io.to_string(), "gone");
}
