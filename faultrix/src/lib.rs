//! `#[derive(Error)]` for your own error types.
//!
//! faultrix writes the [`Error`](core::error::Error) impl of a struct or an
//! enum for you, together with its `Display` impl (from a message you
//! attach) and `From` conversions for the errors it wraps. What it
//! generates is what you would write by hand: no new trait, no wrapper
//! type, nothing in your public API that mentions faultrix. The crate also
//! has [`Report`] and [`chain`] for printing an error with its causes.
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
//! # What the derive generates
//!
//! For this type:
//!
//! ```
//! # use faultrix::Error;
//! #[derive(Error, Debug)]
//! pub enum FetchError {
//!     #[error("no route to {0}")]
//!     NoRoute(String),
//!     #[error("request failed")]
//!     Io(#[from] std::io::Error),
//! }
//! ```
//!
//! the derive writes the equivalent of these impls (the real ones name the
//! traits by absolute paths and add `#[automatically_derived]`;
//! `faultrix-expand`, described in the README, prints them exactly):
//!
//! ```
//! # use std::fmt;
//! # #[derive(Debug)]
//! # pub enum FetchError { NoRoute(String), Io(std::io::Error) }
//! impl std::error::Error for FetchError {
//!     fn source(&self) -> Option<&(dyn std::error::Error + 'static)> {
//!         match self {
//!             FetchError::NoRoute(..) => None,
//!             FetchError::Io(source) => Some(source),
//!         }
//!     }
//! }
//!
//! impl fmt::Display for FetchError {
//!     fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
//!         match self {
//!             FetchError::NoRoute(_0) => write!(f, "no route to {_0}"),
//!             FetchError::Io(_0) => f.write_str("request failed"),
//!         }
//!     }
//! }
//!
//! impl From<std::io::Error> for FetchError {
//!     fn from(source: std::io::Error) -> Self {
//!         FetchError::Io(source)
//!     }
//! }
//! # let e: FetchError = std::io::Error::other("x").into();
//! # assert_eq!(e.to_string(), "request failed");
//! ```
//!
//! # Attributes
//!
//! | attribute | where | what it does |
//! |---|---|---|
//! | `#[error("...", args)]` | struct, enum variant, enum | the `Display` message |
//! | `#[error(transparent)]` | struct or variant with one field | forwards `Display` and `source` to the field |
//! | `#[error(fmt = path)]` | enum variant, enum | `Display` by a function of yours |
//! | `#[source]` | field | the error `source()` returns |
//! | `#[from]` | field | the source, and `impl From<FieldType>` |
//! | `#[backtrace]` | field | the field holding (or providing) the backtrace |
//! | `#[faultrix(crate = path)]` | struct, enum | the path generated code reaches this crate through (see [Re-exports and renamed dependencies](#re-exports-and-renamed-dependencies)) |
//!
//! ## Messages: `#[error("...")]`
//!
//! The message is a format string as for `format!`, written on the struct
//! or on each enum variant. Fields are named directly in placeholders:
//! `{name}` for a named field, `{0}` for a tuple field.
//!
//! ```
//! use faultrix::Error;
//!
//! #[derive(Error, Debug)]
//! pub enum Lookup {
//!     #[error("no user {name}")]
//!     NoUser { name: String },
//!     #[error("id {0} is out of range")]
//!     BadId(u32),
//!     #[error("lookup timed out")]
//!     Timeout,
//! }
//!
//! assert_eq!(Lookup::NoUser { name: "ann".into() }.to_string(), "no user ann");
//! assert_eq!(Lookup::BadId(7).to_string(), "id 7 is out of range");
//! assert_eq!(Lookup::Timeout.to_string(), "lookup timed out");
//! ```
//!
//! Every formatting trait works on a field, with any flags, width and
//! precision: `{x}` (`Display`), `{x:?}` and `{x:#?}` (`Debug`), `{x:x}`,
//! `{x:X}`, `{x:o}`, `{x:b}`, `{x:e}`, `{x:E}` and `{x:p}` (the field's
//! address as `format!("{:p}", field)` prints it). A `Path` or `PathBuf`
//! field in `{x}`, or one that dereferences to a path (`Box<Path>`,
//! `Arc<PathBuf>`), shows as its `display()` form.
//!
//! ```
//! use faultrix::Error;
//!
//! #[derive(Error, Debug)]
//! #[error("{code:#x} {code:o} {code:b} {ratio:.2} {ratio:e} [{name:>6}] {name:?}")]
//! pub struct Formats {
//!     code: u32,
//!     ratio: f64,
//!     name: &'static str,
//! }
//!
//! let e = Formats { code: 10, ratio: 1250.0, name: "ab" };
//! assert_eq!(e.to_string(), "0xa 12 1010 1250.00 1.25e3 [    ab] \"ab\"");
//! ```
//!
//! Further arguments follow the string as in `format!`, positional or
//! named, and in those arguments `.name` and `.0` stand for the fields
//! (`.name.len()`, `.0 + 1`). Width and precision can come from a field or
//! an argument (`{x:>width$}`, `{x:.prec$}`):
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
//! #[derive(Error, Debug)]
//! #[error("[{value:>width$}] [{value:.digits$}] {label}", label = .name.to_uppercase())]
//! pub struct Aligned {
//!     value: f64,
//!     width: usize,
//!     digits: usize,
//!     name: String,
//! }
//!
//! let err = TooMany { max: 2, items: vec![1, 2, 3] };
//! assert_eq!(err.to_string(), "expected at most 2 items, got 3");
//! let err = Aligned { value: 2.5, width: 5, digits: 3, name: "pi".into() };
//! assert_eq!(err.to_string(), "[  2.5] [2.500] PI");
//! ```
//!
//! In a tuple struct or variant, `{0}` names field 0, but a width or
//! precision written `1$` counts the arguments after the string, as in
//! `format!`, not the fields: `#[error("{0:>1$}")]` is refused, since no
//! argument 1 follows. Name the width instead:
//!
//! ```
//! use faultrix::Error;
//!
//! #[derive(Error, Debug)]
//! #[error("[{0:>width$}]", width = .1)]
//! pub struct Padded(String, usize);
//!
//! assert_eq!(Padded("ab".into(), 5).to_string(), "[   ab]");
//! ```
//!
//! ```compile_fail
//! # use faultrix::Error;
//! #[derive(Error, Debug)]
//! #[error("[{0:>1$}]")]
//! pub struct Padded(String, usize);
//! ```
//!
//! An `#[error("...")]` on the enum itself gives every variant without a
//! message of its own a shared one. A struct without `#[error(...)]` gets
//! no `Display` impl: write your own.
//!
//! ```
//! use faultrix::Error;
//!
//! #[derive(Error, Debug)]
//! #[error("storage failure")]
//! pub enum Storage {
//!     Full,
//!     #[error("quota of {0} bytes exceeded")]
//!     Quota(u64),
//! }
//!
//! assert_eq!(Storage::Full.to_string(), "storage failure");
//! assert_eq!(Storage::Quota(5).to_string(), "quota of 5 bytes exceeded");
//! ```
//!
//! ## Sources: `#[source]`, and a field named `source`
//!
//! The field marked `#[source]`, or else a field called `source`, is what
//! `Error::source` returns. It may be any error type; `dyn Error` with any
//! of the auto traits (`Send`, `Sync`, `Unpin`, `UnwindSafe`,
//! `RefUnwindSafe`) behind a pointer, such as
//! `Box<dyn Error + Send + Sync>` or `Arc<dyn Error + Send + Sync>`; a type
//! that dereferences to an error, in one step or two (catch-all error types
//! that dereference to `dyn Error + Send + Sync`,
//! `Arc<Box<dyn Error + Send + Sync>>`); or an `Option` of any of these;
//! `None` means no source. A field of any other type is the compile error
//! "\`String\` is not an error type", at the field.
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
//! ## Conversions: `#[from]`
//!
//! `#[from]` on a field makes it the source and generates
//! `impl From<FieldType>` for the struct or variant. The struct or variant
//! may hold nothing else, apart from a backtrace field (which the
//! conversion captures). On an `Option<E>` field the conversion takes an
//! `E` and stores `Some`.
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
//!     #[error("maybe formatting")]
//!     Format(#[from] Option<std::fmt::Error>),
//! }
//!
//! fn load(text: &str) -> Result<i64, LoadError> {
//!     Ok(text.trim().parse::<i64>()?)
//! }
//! assert!(matches!(load("x"), Err(LoadError::Parse(_))));
//! assert_eq!(load(" 42 ").unwrap(), 42);
//! assert!(matches!(LoadError::from(std::fmt::Error), LoadError::Format(Some(_))));
//! ```
//!
//! ## Forwarding: `#[error(transparent)]`
//!
//! A struct or variant with exactly one field can forward both `Display`
//! and `source` to that field (the field's own source becomes the error's
//! source), which is how an opaque public error wraps a private one, or how
//! an "anything else" variant passes an error through unchanged.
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
//! #[derive(Error, Debug)]
//! pub enum AppError {
//!     #[error("bad input")]
//!     Input,
//!     #[error(transparent)]
//!     Other(#[from] Box<dyn std::error::Error + Send + Sync>),
//! }
//!
//! let err = PublicError::from(Inner::DiskFull);
//! assert_eq!(err.to_string(), "disk full");
//! let err = AppError::from(Box::<dyn std::error::Error + Send + Sync>::from("lost"));
//! assert_eq!(err.to_string(), "lost");
//! ```
//!
//! ## Custom formatting: `#[error(fmt = path)]`
//!
//! On an enum variant, `fmt = path` calls your function (a path, an
//! associated function such as `Self::show` included) with a reference to
//! every field of the variant, in order, and the formatter. On the enum
//! itself it serves every variant without a display attribute of its own.
//! Structs write their own `Display` impl instead. The function takes
//! each field by reference, so a field of a small `Copy` type (`i32`)
//! meets clippy's pedantic `trivially_copy_pass_by_ref`: allow it on the
//! function, as below. A reference may also deref on the way (`&str` for
//! a `String` field).
//!
//! ```
//! use core::fmt;
//! use faultrix::Error;
//!
//! #[derive(Error, Debug)]
//! pub enum Limit {
//!     #[error(fmt = show_range)]
//!     OutOfRange(i32, i32),
//!     #[error(fmt = Self::show_none)]
//!     Missing,
//! }
//!
//! // The derive passes every field by reference.
//! #[allow(clippy::trivially_copy_pass_by_ref)]
//! fn show_range(low: &i32, high: &i32, f: &mut fmt::Formatter) -> fmt::Result {
//!     write!(f, "must lie in {low}..={high}")
//! }
//!
//! impl Limit {
//!     fn show_none(f: &mut fmt::Formatter) -> fmt::Result {
//!         f.write_str("no limit given")
//!     }
//! }
//!
//! #[derive(Error, Debug)]
//! #[error(fmt = show_name)]
//! pub enum Lookup {
//!     User(String),
//!     Group(String),
//!     #[error("nobody to look up")]
//!     Nobody,
//! }
//!
//! fn show_name(name: &str, f: &mut fmt::Formatter) -> fmt::Result {
//!     write!(f, "no entry named {name:?}")
//! }
//!
//! assert_eq!(Limit::OutOfRange(1, 9).to_string(), "must lie in 1..=9");
//! assert_eq!(Limit::Missing.to_string(), "no limit given");
//! assert_eq!(Lookup::Group("staff".into()).to_string(), "no entry named \"staff\"");
//! assert_eq!(Lookup::Nobody.to_string(), "nobody to look up");
//! ```
//!
//! ## Backtraces: `#[backtrace]`
//!
//! A field whose type is `Backtrace` (`std::backtrace::Backtrace`, by the
//! last segment of its path) holds the error's backtrace, and so does a
//! field marked `#[backtrace]`, which is how an `Option<Backtrace>` field is
//! declared. A `From` conversion generated by `#[from]` captures a backtrace
//! into that field. `#[backtrace]` on any other field than the source needs
//! a backtrace type there (`Backtrace`, `Box<Backtrace>`, `Arc<Backtrace>`,
//! an `Option` of one of these, an alias of them, or a type parameter that
//! the impl then requires to be one): anything else is a compile error at
//! the attribute.
//!
//! On a compiler that has the unstable generic member access API (nightly,
//! or any compiler under `RUSTC_BOOTSTRAP=1`), the derive also writes
//! `provide`, for a struct or variant that has a backtrace field:
//!
//! - a struct asks its source first, then offers its own backtrace, so a
//!   backtrace captured deeper in the chain is the one found;
//! - an enum variant asks its source first when its backtrace field is
//!   known by its type; a field it marks `#[backtrace]` is offered alone;
//! - a source marked `#[backtrace]` is the backtrace field: requests are
//!   forwarded to it, and nothing else is offered.
//!
//! A struct or variant without a backtrace field gets no `provide`, so a
//! request does not reach its source, `#[from]` or not: mark the source
//! `#[backtrace]` to forward to it.
//!
//! The crate that derives needs no feature gate for this, on any
//! toolchain: a library with backtrace fields builds unchanged on stable
//! and on nightly, and a nightly user of it finds the backtraces with
//! `std::error::request_ref`. The support is compiled where the compiler
//! allows both unstable features it uses, `error_generic_member_access`
//! and `allow_internal_unstable`: under `-Zallow-features=...`, list both
//! for derived errors to get `provide`; a list without them builds the
//! crates without it. Lint levels (`-D warnings`, `-F warnings`) do not
//! change the answer. On stable compilers no `provide` method is
//! generated and the backtrace field is an ordinary field.
//!
//! ```
//! # #![cfg_attr(faultrix_can_provide, feature(error_generic_member_access))]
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
//! #[derive(Error, Debug)]
//! #[error("cannot serve")]
//! pub struct ServeError {
//!     // Forwards requests to the query's error.
//!     #[backtrace]
//!     source: QueryError,
//! }
//!
//! // `From` captured the backtrace (as `Backtrace::capture` does: a real
//! // one when RUST_BACKTRACE or RUST_LIB_BACKTRACE asks for it).
//! let err = ServeError { source: QueryError::from(std::io::Error::other("reset")) };
//! let captured: &Backtrace = &err.source.backtrace;
//!
//! // With the request API, `provide` offers it through the whole chain.
//! # #[cfg(faultrix_can_provide)]
//! # {
//! let offered = std::error::request_ref::<Backtrace>(&err).unwrap();
//! assert!(std::ptr::eq(offered, captured));
//! # }
//! # let _ = captured;
//! ```
//!
//! # Generic types
//!
//! The where clauses of the generated impls ask of type parameters exactly
//! what the messages and sources use: a field shown with `{field}` needs
//! `Display`, `{field:?}` needs `Debug`, `{field:x}` needs `LowerHex`, a
//! generic source needs `Error + 'static`. A parameter the message does
//! not show needs nothing.
//!
//! ```
//! use faultrix::Error;
//!
//! #[derive(Error, Debug)]
//! #[error("cannot parse {input:?}")]
//! pub struct ParseError<T, M> {
//!     input: T,
//!     // Shown nowhere: `M` needs only what `#[derive(Debug)]` asks.
//!     marker: M,
//! }
//!
//! #[derive(Error, Debug)]
//! #[error("wrapped")]
//! pub struct Wrapped<E> {
//!     source: E,
//! }
//!
//! assert_eq!(ParseError { input: "x", marker: () }.to_string(), "cannot parse \"x\"");
//! let w = Wrapped { source: std::fmt::Error };
//! assert!(std::error::Error::source(&w).is_some());
//! ```
//!
//! # Re-exports and renamed dependencies
//!
//! Generated code names this crate `::faultrix`, which resolves where
//! `faultrix` is a direct dependency under that name. Where the crate is
//! reached another way (renamed in `Cargo.toml`, or re-exported by a crate
//! of yours), say how with `#[faultrix(crate = path)]` on the struct or
//! enum, the path bare or in a string: every path the derive writes then
//! starts there.
//!
//! ```
//! # extern crate faultrix as _;
//! // A crate that hands its users one dependency re-exports faultrix.
//! mod common {
//!     pub use faultrix;
//! }
//!
//! #[derive(common::faultrix::Error, Debug)]
//! #[faultrix(crate = common::faultrix)]
//! #[error("no route to {0}")]
//! pub struct NoRoute(String);
//!
//! assert_eq!(NoRoute("db".into()).to_string(), "no route to db");
//! ```
//!
//! With `fx = { package = "faultrix", version = "0.1" }` in `Cargo.toml`,
//! write `#[derive(fx::Error)]` and `#[faultrix(crate = fx)]`. The path
//! resolves where the item is, as if written beside it, and means the same
//! in every edition; an error about it (a path that names nothing) points
//! at the path you wrote. Two versions of faultrix in one build each use
//! their own runtime this way: `#[derive(faultrix_two::Error)]` with
//! `#[faultrix(crate = faultrix_two)]`.
//!
//! A facade crate can spare its users the attribute: a macro it exports
//! writes the derive and the attribute with `$crate`, which always names
//! the facade, however the crate that uses the macro depends on it (under
//! another name, or through yet another crate).
//!
//! ```
//! # extern crate faultrix as _;
//! // In the facade crate:
//! pub use faultrix;
//!
//! /// Derives `Error` for the item inside.
//! #[macro_export]
//! macro_rules! error_type {
//!     ($($item:tt)*) => {
//!         #[derive($crate::faultrix::Error)]
//!         #[faultrix(crate = $crate::faultrix)]
//!         $($item)*
//!     };
//! }
//!
//! // In a crate that depends on the facade alone, as `common::error_type!`:
//! error_type! {
//!     #[derive(Debug)]
//!     #[error("request {id} failed")]
//!     pub struct RequestError {
//!         id: u32,
//!         source: std::io::Error,
//!     }
//! }
//!
//! # fn main() {
//! let err = RequestError { id: 7, source: std::io::Error::other("reset") };
//! assert_eq!(err.to_string(), "request 7 failed");
//! # }
//! ```
//!
//! # Switching an existing error type to faultrix
//!
//! What you write on the types stays as it is: messages in
//! `#[error("...")]` with fields named in placeholders and `.field` in
//! arguments, `#[source]`, `#[from]`, `#[backtrace]`,
//! `#[error(transparent)]` and `#[error(fmt = path)]`. Change the `use`
//! line to `use faultrix::Error;` (or write `#[derive(faultrix::Error)]`),
//! and add `faultrix` to `[dependencies]`. Generated code names the crate
//! as `::faultrix`, so it must be a direct dependency under that name;
//! where it is reached through a re-export or under another name, add
//! `#[faultrix(crate = path)]` (see [above](#re-exports-and-renamed-dependencies)).
//! A hand-written report of the error chain can become [`Report`].
//!
//! # Reports: [`Report`] and [`chain`]
//!
//! [`chain`] iterates over an error and its sources; [`Report`] prints
//! them in the forms of the standard library's (unstable) report: on one
//! line joined by `": "`, or with `pretty(true)` under `Caused by:`, and on
//! compilers with the request API with the backtrace when asked. Returned
//! from `main`, a `Report` prints the multi-line form.
//!
//! ```
//! use faultrix::{Error, Report};
//!
//! #[derive(Error, Debug)]
//! #[error("cannot start the server")]
//! struct StartError(#[from] std::io::Error);
//!
//! let err = Report::new(StartError(std::io::Error::other("port 80 is taken")));
//! assert_eq!(err.to_string(), "cannot start the server: port 80 is taken");
//! let err = err.pretty(true);
//! assert_eq!(err.to_string(), "cannot start the server\n\nCaused by:\n      port 80 is taken");
//! assert_eq!(faultrix::chain(err.error()).count(), 2);
//! ```
//!
//! # `no_std`
//!
//! With `default-features = false` the crate is `no_std` and the derive
//! builds on `core::error::Error`; [`Report`] and [`chain`] work there too.
//! `Path` display and backtrace fields need the `std` feature.
//!
//! ```toml
//! [dependencies]
//! faultrix = { version = "0.1", default-features = false }
//! ```
//!
//! # Requirements
//!
//! - Rust 1.81 or newer (the MSRV: `core::error::Error` is stable from
//!   1.81).
//! - A C++20 compiler for the host: the derive's engine is C++ (standard
//!   library only) that the build script compiles with `CXX` (`c++` by
//!   default): g++ 10, clang++ 11 or Visual Studio 2019 16.11 (MSVC's
//!   `cl`) or newer. A compiler that cannot be found, or that lacks C++20,
//!   is one clear error of the build script.
//!
//! # Limits
//!
//! The derive accepts format arguments, field types and bounds nested up
//! to 4,096 levels deep (groups, types, bounds and generic arguments each
//! count as one level); deeper input is the compile error "nesting too
//! deep for #[derive(Error)]" at the first token past the limit. rustc
//! itself may stop sooner: it overflows on parenthesised expressions of a
//! couple of thousand levels.
//!
//! # Compile errors
//!
//! Every mistake the derive reports, at the attribute, field or variant
//! concerned:
//!
//! | message | mistake | fix |
//! |---|---|---|
//! | missing #\[error("...")\] display attribute | an enum where some variants have a message and this one has none | give it a message, or put one on the enum |
//! | only one #\[error(...)\] attribute is allowed | two messages on one struct or variant | keep one |
//! | duplicate #\[error(transparent)\] attribute | `transparent` written twice | keep one |
//! | duplicate #\[error(fmt = ...)\] attribute | `fmt = path` written twice | keep one |
//! | cannot have both #\[error(transparent)\] and a display attribute | `transparent` beside a message | choose one |
//! | cannot have both #\[error(transparent)\] and #\[error(fmt = ...)\] | `transparent` beside `fmt` | choose one |
//! | cannot have both #\[error(fmt = ...)\] and a format arguments attribute | `fmt = path` beside a message | choose one |
//! | #\[error(fmt = ...)\] is only supported in enums; for a struct, handwrite your own Display impl | `fmt = path` on a struct | implement `Display` by hand |
//! | #\[error(transparent)\] requires exactly one field | `transparent` on none or several fields | wrap exactly one field, or write a message |
//! | #\[error(transparent)\] needs to go outside the enum or struct, not on an individual field | `transparent` on a field | move it to the struct or variant |
//! | transparent error struct can't contain #\[source\] / transparent variant can't contain #\[source\] | `#[source]` in a transparent item | drop `#[source]`: the field is forwarded already |
//! | duplicate #\[source\] attribute / duplicate #\[from\] attribute / duplicate #\[backtrace\] attribute | two fields (or one twice) marked | mark one field |
//! | #\[from\] is only supported on the source field, not any other field | `#[from]` beside a different `#[source]` | put `#[from]` on the source field |
//! | deriving From requires no fields other than source and backtrace | `#[from]` next to other fields | drop `#[from]` and write `From` by hand, or remove the fields |
//! | non-static lifetimes are not allowed in the source of an error, because `std::error::Error` requires the source is `dyn Error + 'static` | a borrowed source such as `&'a io::Error`, or a trait object that may borrow, `Box<dyn Error + 'a>` | own the source, or borrow `'static` |
//! | not expected here; the #\[error(...)\] attribute belongs on top of a struct or an enum variant | a message on a field | move it to the struct or variant |
//! | not expected here; the #\[source\] (#\[from\], #\[backtrace\]) attribute belongs on a specific field | a field attribute on the struct, enum or variant | move it to the field |
//! | union as errors are not supported | the derive on a `union` | use a struct or an enum |
//! | ambiguous reference to positional arguments by number in a tuple struct (tuple variant); change this to a named argument | `{0}` in a tuple type's message that also has positional arguments | name the argument: `{value}`, `value = ...` |
//! | invalid format string: ... | a malformed message (`{`, `}`, a bad spec) | escape braces as `{{` and `}}`, fix the spec |
//! | expected parentheses: #\[error(...)\] / expected attribute arguments in parentheses: #\[error(...)\] | `#[error]` or `#[error = "..."]` | write `#[error("...")]` |
//! | expected one of: string literal, \`transparent\`, \`fmt\` (and "did you mean \`transparent\`?" for a word close to one) | something else first in `#[error(...)]`, such as `#[error(transparant)]` | start with a message, `transparent` or `fmt = path` |
//! | this struct has no field \`0\`; its fields are \`path\` and \`code\` (or variant \`Name\` has no field ...) | `.0` or `.name` in the arguments naming no field of the struct or variant | name one of the fields listed |
//! | variant \`Two\` has no field \`code\`, which the enum's message shows; ... | an enum-level message showing `{code}`, a field of some variants, on a variant without it | give that variant a message of its own, or the field |
//! | unexpected end of input, expected ... / unexpected token in attribute / unexpected token | an incomplete or overlong attribute (`#[error(fmt)]`, `#[source(x)]`) | complete it as the message says, or remove the extra tokens |
//! | expected unsuffixed integer / number too large to fit in target type | a field member such as `.0u8` or a huge index in an argument | write a plain tuple index |
//! | ``expected a path to the faultrix crate, like `::faultrix` or `my_crate::faultrix`, bare or in a string`` | `crate = ` followed by something other than a path (`1`, `a::<T>`, `"a::"`) | write the path to the crate: `crate = common::faultrix` or `crate = "common::faultrix"` |
//! | duplicate \`crate\` key in #\[faultrix(...)\] | `crate = ...` given twice on one item | keep one |
//! | unknown key in #\[faultrix(...)\], expected \`crate\` / expected \`crate\` | another key in `#[faultrix(...)]` | write `crate = path`, the only key |
//! | expected parentheses: #\[faultrix(...)\] / expected attribute arguments in parentheses: #\[faultrix(...)\] | `#[faultrix]` or `#[faultrix = ...]` | write `#[faultrix(crate = path)]` |
//! | not expected here; the #\[faultrix(...)\] attribute belongs on top of the struct or enum | `#[faultrix(...)]` on a variant or a field | move it to the struct or enum |
//! | nesting too deep for #\[derive(Error)\]: the limit is 4096 nested types or groups | a field type, bound or format argument nested more than 4096 levels deep | simplify it, for example with a type alias or a helper function |
//!
//! Errors that rustc reports about the generated code point at your field,
//! attribute or message, and say what is wrong with the field's type:
//!
//! | message | mistake | fix |
//! |---|---|---|
//! | `String` is not an error type | `#[source] cause: String`, or `#[from]` or `#[error(transparent)]` on a type that is not an error | drop `#[source]` (or `#[from]`), or wrap the value in a type that implements `Error` |
//! | `String` is not an error type, with "a field named \`source\` is the error's source" | a plain field `source: String`, which its name makes the source | rename the field, mark another field `#[source]`, or wrap the value in a type that implements `Error` |
//! | `Vec<u8>` doesn't implement `std::fmt::Display` | `{bytes}` in a message, for a field whose type has no `Display` | use `{bytes:?}`, or an argument that formats it: `#[error("{}", .bytes.len())]` |
//! | `u32` cannot be formatted with `:p`; only references and pointers can | `{x:p}` for a field that is not a reference or pointer | use another format (`{x:?}`, `{x:x}`) |
//! | a #\[backtrace\] field must be a `Backtrace` or an `Option<Backtrace>`, not `String` | `#[backtrace] note: String`: a field other than the source marked `#[backtrace]` whose type is no backtrace | declare the field as `Backtrace`, `Box<Backtrace>`, `Arc<Backtrace>` or an `Option` of one of these (or an alias of them), or drop `#[backtrace]` to keep it as plain data |
//! | cannot find value \`x\` in this scope | `{x}` in a message naming no field, argument or constant | name a field, or pass the value as a named argument |
//! | cannot find attribute \`eror\` in this scope | a misspelt helper attribute (`#[eror(...)]`, `#[sorce]`) | the attribute rustc suggests: `error`, `source`, `from`, `backtrace` |
//!
//! # Seeing the generated code
//!
//! `faultrix-expand` prints what the derive generates for every item of a
//! file, with the same engine; the README says how to install it.
//!
//! # Naming
//!
//! The crate root exports the derive, [`Report`], [`Chain`] and [`chain`],
//! so `use faultrix::Error;` also works in a module that defines its own
//! `enum Error`.
#![no_std]
// The unstable parts stay inside this crate: see `provide.rs`.
#![cfg_attr(faultrix_can_provide, feature(allow_internal_unstable, error_generic_member_access))]
#![cfg_attr(faultrix_can_provide, allow(internal_features))]
#![deny(missing_docs)]

#[cfg(feature = "std")]
extern crate std;

mod as_display;
mod as_dyn_error;
mod backtrace_field;
mod provide;
mod report;
mod var;

pub use report::{chain, Chain, Report};

// The package README's example, compiled and run with the doc tests.
#[cfg(doctest)]
#[doc = include_str!("../README.md")]
struct ReadmeExample;

/// Derives `Error` (with `source`, and `provide` where supported),
/// `Display` from `#[error(...)]`, and `From` for `#[from]` fields. See the
/// crate documentation.
pub use faultrix_derive::Error;

/// What derived code calls on the fields of an error type.
///
/// Compile errors about a field of a derived type (a source that is not an
/// error, a field shown with `{field}` that lacks `Display`, a
/// `#[backtrace]` field that is not a backtrace) name these items; they are
/// not meant to be used directly, and they may change in any release.
/// rustc names the trait a type fails to implement in a line of its own,
/// whatever the error's message says: [`BacktraceType`](field::BacktraceType)
/// is named for what it stands for, the types a `#[backtrace]` field may
/// have.
pub mod field {
    #[cfg(feature = "std")]
    pub use crate::as_display::DisplayPath;
    pub use crate::as_display::{NoDisplay, Show, ShowPath, Shown};
    pub use crate::as_dyn_error::{
        Deref1, Deref2, DynError, ErrorSource, NamedDeref1, NamedDeref2, NamedErrorSource, NamedNotAnError,
        NamedSource, NotAnError, Source,
    };
    pub use crate::backtrace_field::{BacktraceOf, BacktraceType, CaptureInto, NoBacktrace, NoCapture};
    pub use crate::var::{Pointed, PointerField, Var};
}

// What generated code names. Not part of the public API: its items may
// change in any release. The items that compile errors may name are
// re-exported from `field`, whose path is the one the compiler prints.
#[doc(hidden)]
pub mod __private21 {
    #![allow(missing_docs)]

    #[cfg(all(faultrix_can_provide, feature = "std"))]
    pub use crate::__faultrix_provide_backtrace as provide_backtrace;
    pub use crate::__faultrix_provide_method as provide_method;
    // The name generated code gives the backtrace types' trait; compile
    // errors print the trait's own.
    pub use crate::field::BacktraceType as BacktraceField;
    pub use crate::field::{BacktraceOf, CaptureInto, NamedSource, Show, Source, Var};
    #[cfg(faultrix_can_provide)]
    pub use crate::provide::{request_ref, FaultrixProvide};
    pub use core::error::Error;
    #[cfg(feature = "std")]
    pub use std::backtrace::Backtrace;
}
