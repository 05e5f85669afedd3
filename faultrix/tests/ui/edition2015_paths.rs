//@ edition: 2015
// Paths the derive writes at the user's tokens resolve alike in every
// edition: in a 2015 crate `::core` at a user's span would name a module of
// the crate root. The only error here is the misuse at the end.
extern crate faultrix;

use faultrix::Error;

#[derive(Error, Debug)]
pub enum Conversions {
    #[error("io")]
    Io(#[from] ::std::io::Error),
    #[error("fmt {0}")]
    Fmt(#[source] ::std::fmt::Error),
    #[error(transparent)]
    Other(Box<dyn std::error::Error + Send + Sync>),
}

#[derive(Error, Debug)]
#[error("wrapped")]
pub struct Wrapped {
    #[from]
    source: ::std::io::Error,
}

fn main() {
    let _: u8 = "not a number";
}
