// A field named with an uncommon character is reported once, at the field,
// as in hand-written code: the names the derive makes from it for the
// message (`{ℌ}`, `{ℌ:?}`, `{ℌ:p}`) are not taken for the user's.
#![deny(uncommon_codepoints)]
#![allow(non_snake_case)]
use faultrix::Error;

#[derive(Error, Debug)]
#[error("value {ℌ}")]
pub struct Named {
    ℌ: u8,
}

#[derive(Error, Debug)]
pub enum Variants {
    #[error("debug {ℌ:?}, pointer {ℌ:p}")]
    Both { ℌ: &'static u8 },
}

fn main() {}
