//! Derived types of every kind in a crate that denies clippy's pedantic
//! group: what the derive generates must not warn in a user's crate that
//! asks for the strictest lints. `cargo test` only checks that these types
//! work; the clippy run of `test.sh` denies the lints over this file.
#![deny(warnings, clippy::all, clippy::pedantic)]

use std::backtrace::Backtrace;
use std::error::Error as StdError;
use std::fmt;
use std::path::PathBuf;

use faultrix::Error;

#[derive(Error, Debug)]
#[error("unit")]
pub struct Unit;

#[derive(Error, Debug)]
#[error("tuple {0} {1:?}")]
pub struct Tuple(pub u32, pub String);

#[derive(Error, Debug)]
#[error("{code:#x} {ratio:.2} [{name:>6}] {path} {}", .items.len())]
pub struct Named {
    pub code: u32,
    pub ratio: f64,
    pub name: &'static str,
    pub path: PathBuf,
    pub items: Vec<u8>,
}

#[derive(Error, Debug)]
#[error("[{value:>width$}] {label}", label = .name.to_uppercase())]
pub struct Arguments {
    pub value: f64,
    pub width: usize,
    pub name: String,
}

#[derive(Error, Debug)]
#[error("read {path}")]
pub struct WithSource {
    pub path: PathBuf,
    pub source: std::io::Error,
}

#[derive(Error, Debug)]
#[error("optional")]
pub struct OptionalSource {
    #[source]
    pub cause: Option<Box<dyn StdError + Send + Sync>>,
}

#[derive(Error, Debug)]
#[error("captured")]
pub struct WithBacktrace {
    #[from]
    pub source: std::fmt::Error,
    pub backtrace: Backtrace,
}

#[derive(Error, Debug)]
#[error(transparent)]
pub struct Opaque(#[from] Kind);

#[derive(Error, Debug)]
pub enum Kind {
    #[error("unit variant")]
    Unit,
    #[error("tuple variant {0}")]
    Tuple(i64),
    #[error("struct variant {line}: {key:?}")]
    Struct { line: usize, key: String },
    #[error("number")]
    Number(#[from] std::num::ParseIntError),
    #[error("maybe")]
    Maybe(#[from] Option<fmt::Error>),
    #[error(transparent)]
    Other(#[from] Box<dyn StdError + Send + Sync>),
    #[error("source {0}")]
    Source(String, #[source] std::io::Error),
}

#[derive(Error, Debug)]
#[error("shared message")]
pub enum Shared {
    First,
    #[error("own {0}")]
    Second(u8),
}

#[derive(Error, Debug)]
#[error(fmt = show_code)]
pub enum Custom {
    Low(u64),
    High(u64),
    #[error(fmt = Self::show_none)]
    Missing,
    #[error("code unknown")]
    Unknown,
}

// The derive passes every field by reference.
#[allow(clippy::trivially_copy_pass_by_ref)]
fn show_code(code: &u64, f: &mut fmt::Formatter) -> fmt::Result {
    write!(f, "code {code:03}")
}

impl Custom {
    fn show_none(f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("no code")
    }
}

// A field's reference derefs on the way to the function.
#[derive(Error, Debug)]
#[error(fmt = show_name)]
pub enum Lookup {
    User(String),
    Group(String),
}

fn show_name(name: &str, f: &mut fmt::Formatter) -> fmt::Result {
    write!(f, "no entry named {name:?}")
}

#[derive(Error, Debug)]
#[error("cannot parse {input:?}")]
pub struct Generic<T, M> {
    pub input: T,
    pub marker: M,
}

#[derive(Error, Debug)]
#[error("wrapped {0}")]
pub struct Wrapped<E>(#[source] pub E);

#[derive(Error, Debug)]
#[error("borrowed {text} of {N}")]
pub struct Borrowed<'a, const N: usize> {
    pub text: &'a str,
}

#[derive(Error, Debug)]
pub enum GenericEnum<E: StdError + 'static, T> {
    #[error(transparent)]
    Inner(E),
    #[error("value {0}")]
    Value(T),
}

#[test]
fn pedantic_types_still_work() {
    let io = || std::io::Error::other("io");
    let messages = [
        Unit.to_string(),
        Tuple(1, "t".into()).to_string(),
        Named { code: 10, ratio: 1.5, name: "ab", path: "/p".into(), items: vec![1, 2] }.to_string(),
        Arguments { value: 2.5, width: 5, name: "pi".into() }.to_string(),
        WithSource { path: "/f".into(), source: io() }.to_string(),
        Opaque::from(Kind::Struct { line: 3, key: "k".into() }).to_string(),
        Kind::Tuple(-1).to_string(),
        Shared::First.to_string(),
        Shared::Second(2).to_string(),
        Custom::High(7).to_string(),
        Custom::Missing.to_string(),
        Custom::Unknown.to_string(),
        Lookup::Group("staff".into()).to_string(),
        Generic { input: "x", marker: () }.to_string(),
        Wrapped(std::fmt::Error).to_string(),
        Borrowed::<'_, 4> { text: "b" }.to_string(),
        GenericEnum::<std::fmt::Error, u8>::Value(9).to_string(),
    ];
    assert_eq!(
        messages,
        [
            "unit",
            "tuple 1 \"t\"",
            "0xa 1.50 [    ab] /p 2",
            "[  2.5] PI",
            "read /f",
            "struct variant 3: \"k\"",
            "tuple variant -1",
            "shared message",
            "own 2",
            "code 007",
            "no code",
            "code unknown",
            "no entry named \"staff\"",
            "cannot parse \"x\"",
            "wrapped an error occurred when formatting an argument",
            "borrowed b of 4",
            "value 9",
        ]
    );

    assert!(OptionalSource { cause: None }.source().is_none());
    assert_eq!(Kind::Source("s".into(), io()).source().unwrap().to_string(), "io");
    assert!(matches!(Kind::from(fmt::Error), Kind::Maybe(Some(_))));
    assert!(matches!("x".parse::<u8>().map_err(Kind::from), Err(Kind::Number(_))));
    let captured = WithBacktrace::from(std::fmt::Error);
    assert!(captured.source().is_some());
    let _: &Backtrace = &captured.backtrace;
    let other = Kind::from(Box::<dyn StdError + Send + Sync>::from("other"));
    assert_eq!(other.to_string(), "other");
    let inner = GenericEnum::<std::fmt::Error, u8>::Inner(std::fmt::Error);
    assert!(inner.source().is_none());
}
