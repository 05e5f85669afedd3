//! `#[derive(Error)]` for your own error types.
//!
//! faultrix writes the [`std::error::Error`] impl of a struct or an enum for
//! you, together with its `Display` impl (from a message you attach) and
//! `From` conversions for the errors it wraps. What it generates is what you
//! would write by hand: no new trait, no wrapper type, nothing in your
//! public API that mentions faultrix.
//!
//! ```toml
//! [dependencies]
//! faultrix = "0.1"
//! ```
//!
//! # Example
//!
//! ```
//! use std::path::PathBuf;
//! use faultrix::Error;
//!
//! #[derive(Error, Debug)]
//! pub enum ConfigError {
//!     #[error("cannot read {path}")]
//!     Read { path: PathBuf, source: std::io::Error },
//!
//!     #[error("line {line}: unknown key `{key}`")]
//!     UnknownKey { line: usize, key: String },
//!
//!     #[error("bad number {0:?}")]
//!     Number(String, #[source] std::num::ParseIntError),
//!
//!     #[error(transparent)]
//!     Format(#[from] std::fmt::Error),
//! }
//!
//! let err = ConfigError::UnknownKey { line: 3, key: "colour".into() };
//! assert_eq!(err.to_string(), "line 3: unknown key `colour`");
//!
//! let io = std::io::Error::new(std::io::ErrorKind::NotFound, "no such file");
//! let err = ConfigError::Read { path: "/etc/app.toml".into(), source: io };
//! assert_eq!(err.to_string(), "cannot read /etc/app.toml");
//! // `source` is the error's source without any attribute, by its name.
//! let source = std::error::Error::source(&err).unwrap();
//! assert_eq!(source.to_string(), "no such file");
//!
//! let err: ConfigError = std::fmt::Error.into();
//! assert_eq!(err.to_string(), std::fmt::Error.to_string());
//! ```
//!
//! # Messages: `#[error("...")]`
//!
//! The message is a format string as for `format!`, written on the struct or
//! on each enum variant. Fields are named directly in placeholders: `{name}`
//! for a named field, `{0}` for a tuple field, with any format spec
//! (`{name:?}`, `{0:>8}`, `{count:#x}`). Further arguments follow the string
//! as in `format!`, and in those arguments `.name` and `.0` stand for the
//! fields:
//!
//! ```
//! use faultrix::Error;
//!
//! #[derive(Error, Debug)]
//! #[error("expected at most {max} items, got {}", .items.len())]
//! pub struct TooMany {
//!     max: usize,
//!     items: Vec<u32>,
//! }
//!
//! let err = TooMany { max: 2, items: vec![1, 2, 3] };
//! assert_eq!(err.to_string(), "expected at most 2 items, got 3");
//! ```
//!
//! A `Path` or `PathBuf` field shows as its `display()` form. `{field:p}`
//! prints the field's pointer value, as `format!("{:p}", field)` would.
//!
//! An enum attribute gives every variant without a message of its own a
//! shared one. A struct without `#[error(...)]` gets no `Display` impl: write
//! your own.
//!
//! # Sources: `#[source]`, and a field named `source`
//!
//! The field marked `#[source]`, or else a field called `source`, is what
//! `Error::source` returns. It may be any error type, a
//! `Box<dyn Error + Send + Sync>` or another `dyn Error` form, a type that
//! dereferences to `dyn Error + Send + Sync` (as catch-all error types do),
//! or an `Option` of any of these; `None` means no source.
//!
//! ```
//! use faultrix::Error;
//!
//! #[derive(Error, Debug)]
//! #[error("request failed")]
//! pub struct RequestError {
//!     #[source]
//!     cause: Option<Box<dyn std::error::Error + Send + Sync>>,
//! }
//!
//! let err = RequestError { cause: None };
//! assert!(std::error::Error::source(&err).is_none());
//! let err = RequestError { cause: Some("timed out".into()) };
//! assert_eq!(std::error::Error::source(&err).unwrap().to_string(), "timed out");
//! ```
//!
//! # Conversions: `#[from]`
//!
//! `#[from]` on a field makes it the source and generates
//! `impl From<FieldType>` for the struct or variant. The struct or variant
//! may hold nothing else, apart from a backtrace field (which the
//! conversion captures). On an `Option<E>` field the conversion takes an `E`.
//!
//! ```
//! use faultrix::Error;
//!
//! #[derive(Error, Debug)]
//! pub enum LoadError {
//!     #[error("i/o error")]
//!     Io(#[from] std::io::Error),
//!     #[error("not a number")]
//!     Parse(#[from] std::num::ParseIntError),
//! }
//!
//! fn load(text: &str) -> Result<i64, LoadError> {
//!     Ok(text.trim().parse::<i64>()?)
//! }
//! assert!(matches!(load("x"), Err(LoadError::Parse(_))));
//! assert_eq!(load(" 42 ").unwrap(), 42);
//! ```
//!
//! # Forwarding: `#[error(transparent)]`
//!
//! A struct or variant with exactly one field can forward both `Display` and
//! `source` to that field, which is how an opaque public error wraps a
//! private one, or how an "anything else" variant passes an error through
//! unchanged.
//!
//! ```
//! use faultrix::Error;
//!
//! #[derive(Error, Debug)]
//! #[error(transparent)]
//! pub struct PublicError(#[from] Inner);
//!
//! #[derive(Error, Debug)]
//! enum Inner {
//!     #[error("disk full")]
//!     DiskFull,
//! }
//!
//! let err = PublicError::from(Inner::DiskFull);
//! assert_eq!(err.to_string(), "disk full");
//! ```
//!
//! # Custom formatting: `#[error(fmt = path)]`
//!
//! On an enum variant, `fmt = path` calls your function with a reference to
//! every field of the variant, in order, and the formatter:
//!
//! ```
//! use core::fmt;
//! use faultrix::Error;
//!
//! #[derive(Error, Debug)]
//! pub enum Limit {
//!     #[error(fmt = show_range)]
//!     OutOfRange(i32, i32),
//! }
//!
//! fn show_range(low: &i32, high: &i32, f: &mut fmt::Formatter) -> fmt::Result {
//!     write!(f, "must lie in {low}..={high}")
//! }
//!
//! assert_eq!(Limit::OutOfRange(1, 9).to_string(), "must lie in 1..=9");
//! ```
//!
//! # Backtraces
//!
//! A field whose type is `Backtrace` (`std::backtrace::Backtrace`, by the
//! last segment of its path) holds the error's backtrace, and so does a
//! field marked `#[backtrace]`, which is how an `Option<Backtrace>` field is
//! declared. A `From` conversion generated by `#[from]` captures a backtrace
//! into that field. `#[backtrace]` on any other field than the source needs
//! a backtrace type there (`Backtrace`, `Box<Backtrace>`, `Arc<Backtrace>`,
//! an `Option` of one of these, or an alias of them): anything else is a
//! compile error at the attribute.
//!
//! On a compiler that accepts the unstable `error_generic_member_access`
//! feature (nightly), the error also offers its backtrace through `provide`
//! and forwards requests to its source; `#[backtrace]` on the source field
//! itself means the source's own backtrace is the one to offer. Crates with
//! backtrace fields then enable `#![feature(error_generic_member_access)]`
//! themselves. On stable compilers no `provide` method is generated and the
//! backtrace field is an ordinary field.
//!
//! ```
//! use std::backtrace::Backtrace;
//! use faultrix::Error;
//!
//! #[derive(Error, Debug)]
//! #[error("query failed")]
//! pub struct QueryError {
//!     #[from]
//!     source: std::io::Error,
//!     backtrace: Backtrace,
//! }
//!
//! let err = QueryError::from(std::io::Error::other("reset"));
//! let _captured: &Backtrace = &err.backtrace;
//! ```
//!
//! # Generic types
//!
//! The where clauses of the generated impls ask of type parameters exactly
//! what the messages and sources use: a field shown with `{field}` needs
//! `Display`, `{field:?}` needs `Debug`, a generic source needs
//! `Error + 'static`.
//!
//! ```
//! use faultrix::Error;
//!
//! #[derive(Error, Debug)]
//! #[error("cannot parse {input:?}")]
//! pub struct ParseError<T> {
//!     input: T,
//! }
//!
//! assert_eq!(ParseError { input: "x" }.to_string(), "cannot parse \"x\"");
//! ```
//!
//! # Mistakes
//!
//! Misused attributes are compile errors that point at the attribute, such
//! as two sources in one struct, `#[from]` next to other fields, or a
//! variant without a message in an enum where others have one.
//!
//! # `no_std`
//!
//! Without the default `std` feature the crate is `no_std` and builds on
//! `core::error::Error`. `Path` display and backtrace fields need `std`.
//!
//! # Naming
//!
//! The crate root exports only the derive, so `use faultrix::Error;` also
//! works in a module that defines its own `enum Error`.
#![no_std]
#![cfg_attr(faultrix_provide, feature(error_generic_member_access))]
#![deny(missing_docs)]

#[cfg(feature = "std")]
extern crate std;

mod as_display;
mod as_dyn_error;
mod backtrace_field;
#[cfg(faultrix_provide)]
mod provide;
mod var;

/// Derives `Error` (with `source`, and `provide` where supported),
/// `Display` from `#[error(...)]`, and `From` for `#[from]` fields. See the
/// crate documentation.
pub use faultrix_derive::Error;

// What generated code names. Not part of the public API: its items may
// change in any release.
#[doc(hidden)]
pub mod __private21 {
    #![allow(missing_docs)]

    pub use crate::as_display::AsDisplay;
    pub use crate::as_dyn_error::AsDynError;
    pub use crate::backtrace_field::{backtrace_field, BacktraceField};
    #[cfg(faultrix_provide)]
    pub use crate::provide::FaultrixProvide;
    pub use crate::var::Var;
    pub use core::error::Error;
    #[cfg(feature = "std")]
    pub use std::backtrace::Backtrace;
}
