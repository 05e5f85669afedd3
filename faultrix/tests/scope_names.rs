// Fields named like items in scope where the type is declared: a unit
// struct, a constant, and the prelude's `Some`, `None`, `Ok` and `Err`. A
// pattern binding of such a name would be a path pattern, so the generated
// code must bind these fields to locals of its own.
#![deny(warnings)]
#![allow(non_snake_case, non_upper_case_globals)]
// `fmt = path` functions receive every field by reference.
#![allow(clippy::trivially_copy_pass_by_ref, clippy::ref_option)]
// `None: None` spells out the field next to its value on purpose.
#![allow(clippy::redundant_field_names)]

use faultrix::Error;
use std::fmt;

pub struct Marker;
pub const Limit: u8 = 9;

#[derive(Error, Debug)]
#[error("plain")]
pub struct PlainSome {
    pub Some: u8,
}

#[derive(Error, Debug)]
#[error("{}", 1)]
pub struct UnitStructName {
    pub Marker: u8,
}

#[derive(Error, Debug)]
#[error("some {Some} none {None:?} ok {Ok:>3} err {Err:#x} marker {Marker} limit {Limit}")]
pub struct Placeholders {
    pub Some: u8,
    pub None: Option<i32>,
    pub Ok: u8,
    pub Err: u32,
    pub Marker: u8,
    pub Limit: u8,
}

#[derive(Error, Debug)]
#[error("{} {:?} {} {}", .Some + 1, .None.map(|n| n * 2), .Ok, .Marker.max(.Limit))]
pub struct Shorthand {
    pub Some: u8,
    pub None: Option<i32>,
    pub Ok: u8,
    pub Marker: u8,
    pub Limit: u8,
}

// The arguments name `code` bare: that field keeps its own name, the others
// still get locals of their own.
#[derive(Error, Debug)]
#[error("{} {Some} {}", code + 1, .Err)]
pub struct NamedBare {
    pub code: u8,
    pub Some: u8,
    pub Err: u8,
}

// A width named in the format string is captured under the field's name.
#[derive(Error, Debug)]
#[error("[{Some:>width$}] [{:<width$}]", 1)]
pub struct Width {
    pub Some: u8,
    pub width: usize,
}

// A `$` after a name in the text, escaped braces included, is no width or
// precision: the field keeps a local of its own.
#[derive(Error, Debug)]
#[error("price in Some$ {{Some$}}: {Some}")]
pub struct DollarText {
    pub Some: u8,
}

#[derive(Error, Debug)]
pub enum Variants {
    #[error("plain")]
    Plain { Some: u8, Marker: u8 },
    #[error("none {None:?} ok {Ok} limit {Limit}")]
    Placeholders { None: Option<i32>, Ok: u8, Limit: u8 },
    #[error("{} {}", .Err * 2, .Marker)]
    Shorthand { Err: u8, Marker: u8 },
    #[error(fmt = show)]
    Path { Some: u8, None: Option<i32>, Marker: u8 },
    #[error("{}", code + 1)]
    NamedBare { code: u8, Ok: u8 },
    #[error(transparent)]
    Forward { Some: PlainSome },
}

fn show(some: &u8, none: &Option<i32>, marker: &u8, f: &mut fmt::Formatter) -> fmt::Result {
    write!(f, "path {some} {none:?} {marker}")
}

// A variant without a message of its own takes the enum's.
#[derive(Error, Debug)]
#[error("inherited {None:?} {}", .Ok)]
pub enum Inherited {
    First { None: Option<i32>, Ok: u8 },
    Second { Ok: u8, None: Option<i32>, Err: u8 },
}

#[test]
fn structs() {
    let cases: [(&dyn std::error::Error, &str); 7] = [
        (&PlainSome { Some: 1 }, "plain"),
        (&UnitStructName { Marker: 1 }, "1"),
        (
            &Placeholders { Some: 1, None: None, Ok: 2, Err: 255, Marker: 4, Limit: 5 },
            "some 1 none None ok   2 err 0xff marker 4 limit 5",
        ),
        (&Shorthand { Some: 1, None: Some(4), Ok: 3, Marker: 2, Limit: 7 }, "2 Some(8) 3 7"),
        (&NamedBare { code: 1, Some: 5, Err: 6 }, "2 5 6"),
        (&Width { Some: 1, width: 3 }, "[  1] [1  ]"),
        (&DollarText { Some: 3 }, "price in Some$ {Some$}: 3"),
    ];
    for (error, expected) in cases {
        assert_eq!(error.to_string(), expected);
    }
    assert_eq!(Limit, 9);
    let _ = Marker;
}

#[test]
fn variants() {
    let cases = [
        (Variants::Plain { Some: 1, Marker: 2 }, "plain"),
        (Variants::Placeholders { None: Some(-1), Ok: 2, Limit: 3 }, "none Some(-1) ok 2 limit 3"),
        (Variants::Shorthand { Err: 4, Marker: 5 }, "8 5"),
        (Variants::Path { Some: 1, None: None, Marker: 3 }, "path 1 None 3"),
        (Variants::NamedBare { code: 6, Ok: 0 }, "7"),
        (Variants::Forward { Some: PlainSome { Some: 0 } }, "plain"),
    ];
    for (error, expected) in cases {
        assert_eq!(error.to_string(), expected);
    }
    assert_eq!(Inherited::First { None: Some(1), Ok: 2 }.to_string(), "inherited Some(1) 2");
    assert_eq!(Inherited::Second { Ok: 3, None: None, Err: 4 }.to_string(), "inherited None 3");
}
