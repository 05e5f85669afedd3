use faultrix::Error;

// A source must be an error, whether it is marked or named `source`.
#[derive(Error, Debug)]
#[error("x")]
pub struct Marked {
    #[source]
    cause: String,
}

#[derive(Error, Debug)]
#[error("x")]
pub struct Named {
    source: String,
}

#[derive(Error, Debug)]
pub enum Variants {
    #[error("x")]
    Optional(#[source] Option<u8>),
    #[error(transparent)]
    Forwarded(String),
}

fn main() {}
