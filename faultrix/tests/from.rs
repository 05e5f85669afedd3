// `From` conversions generated for #[from] fields: plain, optional, with a
// captured backtrace, and through `?`.
#![deny(warnings)]

use faultrix::Error;
use std::backtrace::Backtrace;
use std::error::Error as StdError;
use std::io;

#[derive(Error, Debug)]
#[error("leaf")]
struct Leaf;

#[derive(Error, Debug)]
#[error("tuple")]
struct Tuple(#[from] Leaf);

#[derive(Error, Debug)]
#[error("named")]
struct Named {
    #[from]
    source: io::Error,
}

#[derive(Error, Debug)]
#[error("optional")]
struct OptionalFrom {
    #[from]
    source: Option<Leaf>,
}

#[derive(Error, Debug)]
#[error("traced")]
struct Traced {
    #[from]
    source: Leaf,
    backtrace: Backtrace,
}

#[derive(Error, Debug)]
#[error("maybe traced")]
struct MaybeTraced(#[from] Leaf, #[backtrace] Option<Backtrace>);

#[derive(Error, Debug)]
enum Variants {
    #[error("io")]
    Io(#[from] io::Error),
    #[error("leaf")]
    Leaf {
        #[from]
        source: Leaf,
        backtrace: Backtrace,
    },
    #[error("fmt")]
    Fmt(#[from] Option<std::fmt::Error>),
    #[error("other")]
    Other,
}

// Backtrace capture is decided once per process from the environment; turn
// it on before the first capture so that the conversions' captures show.
fn enable_backtraces() {
    static ONCE: std::sync::Once = std::sync::Once::new();
    ONCE.call_once(|| std::env::set_var("RUST_LIB_BACKTRACE", "1"));
}

fn captured(backtrace: &Backtrace) -> bool {
    backtrace.status() == std::backtrace::BacktraceStatus::Captured
}

fn fails_io() -> Result<(), io::Error> {
    Err(io::Error::new(io::ErrorKind::NotFound, "missing"))
}

fn question_mark() -> Result<(), Variants> {
    fails_io()?;
    Ok(())
}

#[test]
fn struct_conversions() {
    enable_backtraces();
    let tuple: Tuple = Leaf.into();
    assert_eq!(tuple.source().unwrap().to_string(), "leaf");

    let named = Named::from(io::Error::other("disk"));
    assert_eq!(named.source.to_string(), "disk");

    // From<Leaf>, not From<Option<Leaf>>: the argument is wrapped in Some.
    let optional = OptionalFrom::from(Leaf);
    assert!(optional.source.is_some());
    assert_eq!(optional.source().unwrap().to_string(), "leaf");

    let traced = Traced::from(Leaf);
    assert_eq!(traced.source().unwrap().to_string(), "leaf");
    assert!(captured(&traced.backtrace));

    let maybe = MaybeTraced::from(Leaf);
    assert!(maybe.1.as_ref().is_some_and(captured), "an optional backtrace field is filled on conversion");
}

#[test]
fn variant_conversions() {
    enable_backtraces();
    let err = question_mark().unwrap_err();
    assert!(matches!(err, Variants::Io(_)));
    assert_eq!(err.source().unwrap().to_string(), "missing");

    match Variants::from(Leaf) {
        Variants::Leaf { backtrace, .. } => assert!(captured(&backtrace)),
        other => panic!("wrong variant {other:?}"),
    }
    match Variants::from(std::fmt::Error) {
        Variants::Fmt(Some(_)) => {}
        other => panic!("wrong variant {other:?}"),
    }
    assert_eq!(Variants::Other.to_string(), "other");
}
