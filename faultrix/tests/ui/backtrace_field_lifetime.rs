// A #[backtrace] field whose type names only a lifetime of the item is
// checked like any other type that names no parameter: at the attribute.
use faultrix::Error;
use std::backtrace::Backtrace;
use std::borrow::Cow;

type Trace<'a> = Backtrace;

#[derive(Error, Debug)]
#[error("byte")]
pub struct Byte<'a> {
    #[backtrace]
    note: &'a u8,
}

#[derive(Error, Debug)]
#[error("text")]
pub struct Text<'a, 'b: 'a> {
    #[backtrace]
    note: &'a &'b str,
}

#[derive(Error, Debug)]
pub enum Variants<'a> {
    #[error("traced")]
    Traced {
        #[backtrace]
        trace: Trace<'a>,
        name: &'a str,
    },
    // A conversion that captures into such a field adds no second error.
    #[error("converted")]
    Converted {
        #[from]
        source: std::io::Error,
        #[backtrace]
        name: Cow<'a, str>,
    },
}

fn main() {}
