// `source()` of every way a field becomes the source, and of transparent
// forwarding, including sources that are only reachable through a deref to
// `dyn Error + Send + Sync`.
#![deny(warnings)]

use faultrix::Error;
use std::error::Error as StdError;
use std::fmt;
use std::io;
use std::ops::Deref;

#[derive(Error, Debug)]
#[error("leaf")]
struct Leaf;

#[derive(Error, Debug)]
#[error("middle")]
struct Middle(#[source] Leaf);

#[derive(Error, Debug)]
#[error("marked")]
#[allow(dead_code)]
struct Marked {
    #[source]
    cause: io::Error,
    code: u8,
}

// Positions past the ninth are two-digit members (`self.11`) in the
// generated code.
#[derive(Error, Debug)]
#[error("{10} {1}")]
#[allow(dead_code)]
struct Wide(u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, &'static str, #[source] Leaf);

#[derive(Error, Debug)]
#[error("named source")]
struct ByName {
    source: Leaf,
}

// An attribute elsewhere beats a field that is merely named `source`.
#[derive(Error, Debug)]
#[error("attribute wins")]
#[allow(dead_code)]
struct AttributeWins {
    source: String,
    #[source]
    real: Leaf,
}

#[derive(Error, Debug)]
#[error("raw name is not the source")]
#[allow(dead_code)]
struct RawName {
    r#source: Leaf,
}

#[derive(Error, Debug)]
#[error("optional")]
struct Optional {
    #[source]
    cause: Option<Leaf>,
}

#[derive(Error, Debug)]
#[error("boxed")]
struct Boxed(#[from] Box<dyn StdError + Send + Sync>);

#[derive(Error, Debug)]
#[error("boxed plain")]
struct BoxedPlain {
    source: Box<dyn StdError + 'static>,
}

#[derive(Error, Debug)]
#[error("optional boxed")]
struct OptionalBoxed {
    source: Option<Box<dyn StdError + Send + Sync>>,
}

#[derive(Error, Debug)]
#[error(transparent)]
struct Transparent(Middle);

#[derive(Error, Debug)]
#[allow(dead_code)]
enum Mixed {
    #[error("io")]
    Io(#[from] io::Error),
    #[error("leafy")]
    Leafy {
        #[source]
        leaf: Leaf,
        extra: u8,
    },
    #[error("maybe")]
    Maybe(#[source] Option<Middle>),
    #[error(transparent)]
    Forward(Middle),
    #[error("none")]
    Nothing,
}

// A catch-all error type in the style of popular ones: not an Error itself,
// but dereferencing to one.
#[derive(Debug)]
struct CatchAll(Box<dyn StdError + Send + Sync>);

impl Deref for CatchAll {
    type Target = dyn StdError + Send + Sync;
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
#[error("wrapped catch-all")]
struct FromCatchAll(#[from] CatchAll);

#[derive(Error, Debug)]
#[error(transparent)]
struct TransparentCatchAll(CatchAll);

#[derive(Error, Debug)]
enum CatchAllVariants {
    #[error(transparent)]
    Forward(CatchAll),
    #[error("from")]
    From(#[from] CatchAll),
}

fn text(e: Option<&(dyn StdError + 'static)>) -> Option<String> {
    e.map(ToString::to_string)
}

#[test]
fn sources_of_structs() {
    let io = || io::Error::other("disk");
    let cases: Vec<(Box<dyn StdError>, Option<&str>)> = vec![
        (Box::new(Leaf), None),
        (Box::new(Middle(Leaf)), Some("leaf")),
        (Box::new(Marked { cause: io(), code: 1 }), Some("disk")),
        (Box::new(ByName { source: Leaf }), Some("leaf")),
        (Box::new(AttributeWins { source: "x".into(), real: Leaf }), Some("leaf")),
        (Box::new(RawName { r#source: Leaf }), None),
        (Box::new(Optional { cause: Some(Leaf) }), Some("leaf")),
        (Box::new(Optional { cause: None }), None),
        (Box::new(Boxed(Box::new(Leaf))), Some("leaf")),
        (Box::new(BoxedPlain { source: Box::new(Leaf) }), Some("leaf")),
        (Box::new(OptionalBoxed { source: Some(Box::new(io())) }), Some("disk")),
        (Box::new(OptionalBoxed { source: None }), None),
        (Box::new(Wide(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "ten", Leaf)), Some("leaf")),
    ];
    for (error, expected) in &cases {
        assert_eq!(text(error.source()).as_deref(), *expected, "source of {error:?}");
    }
    assert_eq!(Wide(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "ten", Leaf).to_string(), "ten 1");
}

#[test]
fn transparent_forwards_source_and_display() {
    let t = Transparent(Middle(Leaf));
    assert_eq!(t.to_string(), "middle");
    // The forwarded source is the inner error's source, not the inner error.
    assert_eq!(text(t.source()).as_deref(), Some("leaf"));
    assert!(Transparent(Middle(Leaf)).source().unwrap().source().is_none());
}

#[test]
fn sources_of_variants() {
    let cases: Vec<(Mixed, Option<&str>)> = vec![
        (Mixed::Io(io::Error::other("disk")), Some("disk")),
        (Mixed::Leafy { leaf: Leaf, extra: 0 }, Some("leaf")),
        (Mixed::Maybe(Some(Middle(Leaf))), Some("middle")),
        (Mixed::Maybe(None), None),
        (Mixed::Forward(Middle(Leaf)), Some("leaf")),
        (Mixed::Nothing, None),
    ];
    for (error, expected) in &cases {
        assert_eq!(text(error.source()).as_deref(), *expected, "source of {error:?}");
    }
    assert_eq!(Mixed::Forward(Middle(Leaf)).to_string(), "middle");
}

#[test]
fn types_that_deref_to_dyn_error() {
    let catch_all = || CatchAll(Box::new(Middle(Leaf)));
    let wrapped: FromCatchAll = catch_all().into();
    assert_eq!(text(wrapped.source()).as_deref(), Some("middle"));

    let transparent = TransparentCatchAll(catch_all());
    assert_eq!(transparent.to_string(), "middle");
    assert_eq!(text(transparent.source()).as_deref(), Some("leaf"));

    let forward = CatchAllVariants::Forward(catch_all());
    assert_eq!(forward.to_string(), "middle");
    assert_eq!(text(forward.source()).as_deref(), Some("leaf"));
    let from: CatchAllVariants = catch_all().into();
    assert_eq!(from.to_string(), "from");
    assert_eq!(text(from.source()).as_deref(), Some("middle"));
}

/// Trait objects with any set of auto traits, in any order, work as a
/// source, through `#[from]` and `#[error(transparent)]`.
#[test]
fn sources_with_more_auto_traits() {
    use std::panic::{RefUnwindSafe, UnwindSafe};
    type Unwind = Box<dyn std::error::Error + Send + Sync + UnwindSafe>;
    type Every = Box<dyn RefUnwindSafe + Unpin + std::error::Error + UnwindSafe + Sync + Send + 'static>;

    #[derive(faultrix::Error, Debug)]
    enum Wrapped {
        #[error("marked")]
        Marked(#[source] Unwind),
        #[error("converted")]
        Converted(#[from] Every),
        #[error(transparent)]
        Forwarded(std::sync::Arc<dyn std::error::Error + Send + Sync + RefUnwindSafe>),
    }

    #[derive(faultrix::Error, Debug)]
    #[error(transparent)]
    struct Opaque(#[from] Box<dyn std::error::Error + UnwindSafe + Send>);

    let marked = Wrapped::Marked(Box::new(std::fmt::Error));
    assert_eq!(std::error::Error::source(&marked).unwrap().to_string(), std::fmt::Error.to_string());
    let every: Every = Box::new(std::fmt::Error);
    let converted = Wrapped::from(every);
    assert!(std::error::Error::source(&converted).unwrap().is::<std::fmt::Error>());
    let forwarded = Wrapped::Forwarded(std::sync::Arc::new(OuterWithSource));
    assert_eq!(forwarded.to_string(), "outer");
    assert_eq!(std::error::Error::source(&forwarded).unwrap().to_string(), "inner");
    let opaque = Opaque::from(Box::new(std::fmt::Error) as Box<dyn std::error::Error + UnwindSafe + Send>);
    assert_eq!(opaque.to_string(), std::fmt::Error.to_string());
}

#[derive(Debug)]
struct OuterWithSource;

impl std::fmt::Display for OuterWithSource {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("outer")
    }
}

impl std::error::Error for OuterWithSource {
    fn source(&self) -> Option<&(dyn std::error::Error + 'static)> {
        Some(&Inner)
    }
}

#[derive(Debug)]
struct Inner;

impl std::fmt::Display for Inner {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("inner")
    }
}

impl std::error::Error for Inner {}
