use faultrix::Error;

// Field attributes on an item or variant, and item attributes on a field.
#[derive(Error, Debug)]
#[error("x")]
#[from]
pub struct FromOnStruct(std::io::Error);

#[derive(Error, Debug)]
#[source]
pub enum SourceOnEnum {
    #[error("a")]
    A,
}

#[derive(Error, Debug)]
pub enum BacktraceOnVariant {
    #[error("a")]
    #[backtrace]
    A,
}

#[derive(Error, Debug)]
#[error("x")]
pub struct MessageOnField {
    #[error("field")]
    code: u8,
}

#[derive(Error, Debug)]
pub enum FmtOnField {
    #[error("v")]
    V {
        #[error(fmt = describe)]
        code: u8,
    },
}

#[derive(Error, Debug)]
#[error("x")]
pub struct TransparentOnField {
    #[error(transparent)]
    cause: std::io::Error,
}

fn main() {}
