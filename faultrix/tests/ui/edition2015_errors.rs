//@ edition: 2015
// A misuse in a 2015 crate is reported with the derive's own message, as in
// any other edition.
extern crate faultrix;

use faultrix::Error;

#[derive(Error, Debug)]
#[error("first")]
#[error("second")]
pub struct Twice;

fn main() {}
