use faultrix::Error;

// Fields formatted with a trait their type lacks.
#[derive(Error, Debug)]
#[error("read {bytes}")]
pub struct Bytes {
    bytes: Vec<u8>,
}

#[derive(Debug)]
pub struct NoDisplay;

#[derive(Error, Debug)]
#[error("value {value}")]
pub struct Value {
    value: NoDisplay,
}

#[derive(Error, Debug)]
#[error("at {x:p}")]
pub struct NotAPointer {
    x: u32,
}

fn main() {}
