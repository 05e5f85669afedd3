//@ edition: 2015
// Every kind of generated code compiles in a 2015 crate that reaches the
// runtime crate under another name, where `::faultrix` written at the user's
// tokens would name nothing in the crate root. The only error here is the
// misuse at the end.
extern crate faultrix as fx;

use fx::Error;
use std::backtrace::Backtrace;
use std::fmt;

#[derive(Error, Debug)]
#[error("{name} {code:?} {code:x} {ptr:p} {}", .name.len())]
pub struct Placeholders {
    name: String,
    code: u8,
    ptr: *const u8,
}

#[derive(Error, Debug)]
#[error(transparent)]
pub struct Transparent(Placeholders);

#[derive(Error, Debug)]
pub enum Kinds {
    #[error("io")]
    Io(#[from] ::std::io::Error),
    #[error("optional")]
    Optional {
        #[source]
        cause: Option<::std::fmt::Error>,
    },
    #[error(transparent)]
    Forward(Transparent),
    #[error(fmt = show)]
    Custom(u8),
}

fn show(value: &u8, formatter: &mut fmt::Formatter) -> fmt::Result {
    write!(formatter, "custom {}", value)
}

#[derive(Error, Debug)]
#[error("traced")]
pub struct Traced {
    #[from]
    source: ::std::num::ParseIntError,
    #[backtrace]
    trace: Option<Backtrace>,
}

fn main() {
    let _: u8 = "not a number";
}
