// Messages that name fields: every formatting trait and format spec, extra
// arguments beside the shorthand, escapes, paths, generic and raw fields.
// Each message is compared with what `format!` prints for the same values.
#![deny(warnings)]

use faultrix::Error;
use std::fmt;
use std::path::{Path, PathBuf};

#[derive(Error, Debug)]
#[error("{x:?} {x:o} {x:x} {x:X} {x:b} {x:#x} {x:#b} [{x:>8}] [{x:<6}] [{x:^7}] [{x:+}]")]
struct IntTraits {
    x: i32,
}

#[derive(Error, Debug)]
#[error("{f:e} {f:E} [{f:08.3}] [{f:.1}] [{f:>10.2e}] {f:?}")]
struct FloatTraits {
    f: f64,
}

#[derive(Error, Debug)]
#[error("{items:?} / {items:#?}")]
struct PrettyDebug {
    items: Vec<(u8, &'static str)>,
}

#[derive(Error, Debug)]
#[error("at {p:p} and {b:p}")]
struct Pointers {
    p: &'static u8,
    b: Box<u32>,
}

static TARGET: u8 = 7;

#[derive(Error, Debug)]
#[error("{0} {1:?} {0:>4} {1:x}")]
struct Tuple(&'static str, u16);

#[derive(Error, Debug)]
enum Variants {
    #[error("tuple {0:#06x} and {1}")]
    Tuple(u32, String),
    #[error("struct {code:03} {name:?}")]
    Struct { code: u8, name: String },
}

// Extra arguments, named and positional, beside field shorthand.
#[derive(Error, Debug)]
#[error("{} {x} {n} {0} [{x:>w$}] {name}", "first", n = 3, w = 6, name = .label)]
struct ExtraArgs {
    x: i32,
    label: &'static str,
}

#[derive(Error, Debug)]
#[error("{first} sum {}", .0 + .1, first = .0)]
struct TupleArgs(u8, u8);

#[derive(Error, Debug)]
#[error("{len} items: {}", .items.len(), len = .items.len() * 2)]
struct FieldArgs {
    items: Vec<u8>,
}

// An explicit argument of a field's name is the argument, not the field.
#[derive(Error, Debug)]
#[error("{x} {y}", x = "shadowed")]
struct Shadowed {
    x: i32,
    y: i32,
}

// An explicit argument named like a generated binding does not collide
// with it.
#[derive(Error, Debug)]
#[error("{x} {__display_x} {__field_x:?}", __display_x = "arg", __field_x = 'c')]
struct BindingNames {
    x: i32,
}

#[derive(Error, Debug)]
#[error("{{x}} {{{x}}} }} {{")]
struct Escapes {
    x: i32,
}

#[derive(Error, Debug)]
#[error("failed at {path} and {buf} ({path:?})")]
struct Paths {
    path: &'static Path,
    buf: PathBuf,
}

#[derive(Error, Debug)]
#[error("{type} is {type:?}, as arg {}", .r#type)]
struct RawField {
    r#type: &'static str,
}

// The same field through several traits, and twice through one.
#[derive(Error, Debug)]
#[error("{v} {v:?} {v} {v:x} {v:?}")]
struct Repeated {
    v: u8,
}

#[derive(Error, Debug)]
#[error("é → {word} ✓")]
struct Unicode {
    word: &'static str,
}

#[test]
fn formatting_traits_match_format() {
    let x = -42i32;
    assert_eq!(
        IntTraits { x }.to_string(),
        format!("{x:?} {x:o} {x:x} {x:X} {x:b} {x:#x} {x:#b} [{x:>8}] [{x:<6}] [{x:^7}] [{x:+}]")
    );
    let f = 1234.5678f64;
    assert_eq!(FloatTraits { f }.to_string(), format!("{f:e} {f:E} [{f:08.3}] [{f:.1}] [{f:>10.2e}] {f:?}"));
    let items = vec![(1u8, "a"), (2, "b")];
    assert_eq!(PrettyDebug { items: items.clone() }.to_string(), format!("{items:?} / {items:#?}"));
}

#[test]
fn pointers_print_the_fields_address() {
    let e = Pointers { p: &TARGET, b: Box::new(5) };
    assert_eq!(e.to_string(), format!("at {:p} and {:p}", e.p, e.b));
}

#[test]
fn tuple_fields_and_variants() {
    assert_eq!(Tuple("ab", 255).to_string(), format!("{} {:?} {:>4} {:x}", "ab", 255u16, "ab", 255u16));
    assert_eq!(Variants::Tuple(26, "s".into()).to_string(), format!("tuple {:#06x} and {}", 26u32, "s"));
    assert_eq!(
        Variants::Struct { code: 7, name: "n".into() }.to_string(),
        format!("struct {:03} {:?}", 7u8, "n")
    );
}

#[test]
fn extra_arguments_beside_shorthand() {
    let e = ExtraArgs { x: 5, label: "lbl" };
    assert_eq!(
        e.to_string(),
        format!("{} {x} {n} {0} [{x:>w$}] {name}", "first", x = 5, n = 3, w = 6, name = "lbl")
    );
    assert_eq!(TupleArgs(2, 3).to_string(), "2 sum 5");
    assert_eq!(FieldArgs { items: vec![1, 2, 3] }.to_string(), "6 items: 3");
    assert_eq!(Shadowed { x: 1, y: 2 }.to_string(), "shadowed 2");
    assert_eq!(BindingNames { x: 9 }.to_string(), "9 arg 'c'");
}

#[test]
fn escapes_paths_raw_and_repeated_fields() {
    assert_eq!(Escapes { x: 1 }.to_string(), "{x} {1} } {");
    let e = Paths { path: Path::new("/tmp/a b"), buf: PathBuf::from("rel/c") };
    assert_eq!(
        e.to_string(),
        format!("failed at {} and {} ({:?})", e.path.display(), e.buf.display(), e.path)
    );
    assert_eq!(RawField { r#type: "t" }.to_string(), format!("t is {:?}, as arg t", "t"));
    let v = 200u8;
    assert_eq!(Repeated { v }.to_string(), format!("{v} {v:?} {v} {v:x} {v:?}"));
    assert_eq!(Unicode { word: "ok" }.to_string(), "é → ok ✓");
}

// Generic fields: each formatted field bounds its type by the trait it is
// formatted with, and only then.
#[derive(Error, Debug)]
#[error("{value:?} and {shown}")]
struct Generic<T, U> {
    value: T,
    shown: U,
}

#[derive(Debug)]
#[allow(dead_code)]
struct DebugOnly(u8);

#[derive(Error)]
#[error("only {message}")]
#[allow(dead_code)]
struct Unformatted<T> {
    message: String,
    extra: T,
}

impl<T> fmt::Debug for Unformatted<T> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("Unformatted")
    }
}

struct Nothing;

#[derive(Error, Debug)]
#[error("{0:x}")]
struct HexOf<T>(T);

#[test]
fn generic_fields_get_the_bounds_their_traits_need() {
    // `value` needs only Debug: a type without Display works there.
    let e = Generic { value: DebugOnly(3), shown: 4.5 };
    assert_eq!(e.to_string(), format!("{:?} and {}", DebugOnly(3), 4.5));
    let e = Generic { value: vec![1u8], shown: "s" };
    assert_eq!(e.to_string(), "[1] and s");
    // A type parameter no placeholder formats is not bounded at all.
    let e = Unformatted { message: "m".into(), extra: Nothing };
    assert_eq!(e.to_string(), "only m");
    assert_eq!(HexOf(255u16).to_string(), "ff");
}

// Messages and arguments substituted by a macro arrive wrapped in invisible
// groups; shorthand and extra arguments work the same.
macro_rules! error_type {
    ($name:ident, $msg:literal, $arg:expr, $named:ident = $value:expr) => {
        #[derive(Error, Debug)]
        #[error($msg, $arg, $named = $value)]
        struct $name {
            x: u8,
        }
    };
}

error_type!(FromMacro, "{} and {x:?} {extra}", 1 + 1, extra = "e");

#[test]
fn macro_substituted_messages() {
    assert_eq!(FromMacro { x: 5 }.to_string(), "2 and 5 e");
}
