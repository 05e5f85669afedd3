// Generic error types: the impls exist exactly when the inferred bounds
// hold, checked with probes that compile whether or not a type implements
// the trait. Also lifetimes and const generics.
#![deny(warnings)]

use faultrix::Error;
use std::error::Error as StdError;
use std::fmt;
use std::marker::PhantomData;

// Probes: the inherent method applies only when the bound holds; otherwise
// the blanket trait method answers false.
struct Probe<T: ?Sized>(PhantomData<T>);

trait Fallback {
    fn is_error(&self) -> bool {
        false
    }
    fn is_display(&self) -> bool {
        false
    }
}
impl<T: ?Sized> Fallback for Probe<T> {}

// The probes answer from the type alone; `self` is what lets method
// resolution prefer the inherent method over the trait's.
#[allow(clippy::unused_self)]
impl<T: ?Sized + StdError> Probe<T> {
    fn is_error(&self) -> bool {
        true
    }
}

struct DisplayProbe<T: ?Sized>(PhantomData<T>);
impl<T: ?Sized> Fallback for DisplayProbe<T> {}
#[allow(clippy::unused_self)]
impl<T: ?Sized + fmt::Display> DisplayProbe<T> {
    fn is_display(&self) -> bool {
        true
    }
}

macro_rules! is_error {
    ($t:ty) => {
        Probe::<$t>(PhantomData).is_error()
    };
}
macro_rules! is_display {
    ($t:ty) => {
        DisplayProbe::<$t>(PhantomData).is_display()
    };
}

#[derive(Debug)]
#[allow(dead_code)]
struct DebugOnly;

#[derive(Error, Debug)]
#[error("leaf")]
struct Leaf;

#[derive(Error, Debug)]
#[error("shows {0}")]
struct Shows<T>(T);

#[derive(Error, Debug)]
#[error("debugs {0:?}")]
struct Debugs<T>(T);

#[derive(Error, Debug)]
#[error("fixed message")]
struct Fixed<T>(PhantomData<T>);

#[derive(Error, Debug)]
#[error("with source")]
struct WithSource<T> {
    #[source]
    cause: T,
}

#[derive(Error, Debug)]
#[error("maybe source")]
struct MaybeSource<T> {
    source: Option<T>,
}

#[derive(Error, Debug)]
#[error(transparent)]
struct Transparent<T>(T);

#[derive(Error, Debug)]
enum Either<L, R> {
    #[error("left {0}")]
    Left(L),
    #[error("right")]
    Right(#[source] R),
}

#[derive(Error, Debug)]
#[error("where clause {0}")]
struct OwnWhere<T>(T)
where
    T: Clone;

#[test]
fn impls_exist_exactly_when_the_bounds_hold() {
    // Display needs T: Display; Error additionally Self: Debug.
    assert!(is_display!(Shows<String>));
    assert!(is_error!(Shows<String>));
    assert!(!is_display!(Shows<DebugOnly>));
    assert!(!is_error!(Shows<DebugOnly>));

    // Formatted with Debug: Debug suffices.
    assert!(is_display!(Debugs<DebugOnly>));
    assert!(is_error!(Debugs<DebugOnly>));

    // A message that formats no field puts no bound on T beyond Debug.
    assert!(is_display!(Fixed<DebugOnly>));
    assert!(is_error!(Fixed<DebugOnly>));
    assert!(!is_error!(Fixed<NotDebug>));

    // A generic source must be an error; Option<T> bounds T itself.
    assert!(is_error!(WithSource<Leaf>));
    assert!(!is_error!(WithSource<DebugOnly>));
    assert!(is_display!(WithSource<DebugOnly>));
    assert!(is_error!(MaybeSource<Leaf>));
    assert!(!is_error!(MaybeSource<String>));

    assert!(is_error!(Transparent<Leaf>));
    assert!(!is_error!(Transparent<String>));
    assert!(is_display!(Transparent<String>));

    assert!(is_error!(Either<String, Leaf>));
    assert!(!is_error!(Either<DebugOnly, Leaf>));
    assert!(!is_error!(Either<String, String>));
    assert!(is_display!(Either<String, String>));

    assert!(is_error!(OwnWhere<String>));
}

#[allow(dead_code)]
struct NotDebug;

#[test]
fn generic_values_behave() {
    assert_eq!(Shows(5).to_string(), "shows 5");
    assert_eq!(Debugs("q").to_string(), "debugs \"q\"");
    let with = WithSource { cause: Leaf };
    assert_eq!(with.source().unwrap().to_string(), "leaf");
    assert!(MaybeSource::<Leaf> { source: None }.source().is_none());
    assert_eq!(Transparent(Shows(1)).to_string(), "shows 1");
    assert_eq!(Either::<u8, Leaf>::Left(3).to_string(), "left 3");
    assert_eq!(Either::<u8, Leaf>::Right(Leaf).source().unwrap().to_string(), "leaf");
    assert_eq!(OwnWhere(String::from("c")).to_string(), "where clause c");
}

#[derive(Error, Debug)]
#[error("borrowed {name}")]
struct Borrowed<'a> {
    name: &'a str,
}

#[derive(Error, Debug)]
enum Lifetimes<'a, T: fmt::Debug> {
    #[error("text {0}")]
    Text(&'a str),
    #[error("io")]
    Io(#[from] std::io::Error),
    #[error("value {0:?}")]
    Value(&'a T),
}

#[derive(Error, Debug)]
#[error("array of {}", N)]
struct Array<const N: usize> {
    data: [u8; N],
}

#[derive(Error, Debug)]
enum Mixed<'a, T: fmt::Debug, const N: usize> {
    #[error("first {first:?} of {}", N)]
    Items { first: &'a T, all: [u8; N] },
}

#[test]
fn lifetimes_and_const_generics() {
    let name = String::from("n");
    assert_eq!(Borrowed { name: &name }.to_string(), "borrowed n");
    assert_eq!(Lifetimes::<u8>::Text("t").to_string(), "text t");
    let io: Lifetimes<u8> = std::io::Error::other("x").into();
    assert_eq!(io.source().unwrap().to_string(), "x");
    assert_eq!(Lifetimes::Value(&7).to_string(), "value 7");
    let array = Array { data: [0; 4] };
    assert_eq!(array.to_string(), "array of 4");
    assert_eq!(array.data.len(), 4);
    let mixed = Mixed::Items { first: &1u8, all: [0; 2] };
    assert_eq!(mixed.to_string(), "first 1 of 2");
    let Mixed::Items { all, .. } = mixed;
    assert_eq!(all.len(), 2);
}

#[derive(Error, Debug)]
#[error("raw {type} {fn:?}")]
struct RawFields {
    r#type: u8,
    r#fn: &'static str,
}

#[derive(Error, Debug)]
enum RawVariants {
    #[error("{type}")]
    r#Struct { r#type: u8 },
    #[error("{0}")]
    r#Other(u8),
}

#[test]
fn raw_identifiers() {
    assert_eq!(RawFields { r#type: 1, r#fn: "f" }.to_string(), "raw 1 \"f\"");
    assert_eq!(RawVariants::r#Struct { r#type: 2 }.to_string(), "2");
    assert_eq!(RawVariants::Other(3).to_string(), "3");
}
