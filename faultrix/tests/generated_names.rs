// Fields named like the locals of the generated code: the formatter
// parameter and the bindings a message's placeholders make. The generated
// names must not shadow the fields, nor the fields them.
#![deny(warnings)]
// Public fields named with a leading underscore are what this file tests;
// `fmt = path` functions receive every field by reference.
#![allow(clippy::pub_underscore_fields, clippy::trivially_copy_pass_by_ref)]

use faultrix::Error;
use std::fmt;

#[derive(Error, Debug)]
#[error("code")]
pub struct Plain {
    pub __formatter: u8,
}

#[derive(Error, Debug)]
#[error("code {__formatter} then {}", .__formatter + 1)]
pub struct Formatted {
    pub __formatter: u8,
}

#[derive(Error, Debug)]
#[error("tuple {0}")]
pub struct Tuple(pub u8);

#[derive(Error, Debug)]
#[error(transparent)]
pub struct Forward {
    __formatter: Tuple,
}

#[derive(Error, Debug)]
pub enum Variants {
    #[error("plain")]
    Plain { __formatter: u8 },
    #[error("message {__formatter:?}")]
    Message { __formatter: u8 },
    #[error(fmt = show)]
    Custom { __formatter: u8 },
    #[error(transparent)]
    Forward { __formatter: Tuple },
}

fn show(value: &u8, formatter: &mut fmt::Formatter) -> fmt::Result {
    write!(formatter, "custom {value}")
}

// A field named like the binding `{x}` makes: the argument means the field.
#[derive(Error, Debug)]
#[error("{x} and {}", .__display_x)]
pub struct LikeABinding {
    x: u8,
    __display_x: u8,
}

#[test]
fn fields_named_like_generated_locals() {
    assert_eq!(Plain { __formatter: 1 }.to_string(), "code");
    assert_eq!(Formatted { __formatter: 1 }.to_string(), "code 1 then 2");
    assert_eq!(Forward { __formatter: Tuple(3) }.to_string(), "tuple 3");
    assert_eq!(Variants::Plain { __formatter: 1 }.to_string(), "plain");
    assert_eq!(Variants::Message { __formatter: 2 }.to_string(), "message 2");
    assert_eq!(Variants::Custom { __formatter: 3 }.to_string(), "custom 3");
    assert_eq!(Variants::Forward { __formatter: Tuple(4) }.to_string(), "tuple 4");
    assert_eq!(LikeABinding { x: 1, __display_x: 2 }.to_string(), "1 and 2");
}
