use faultrix::Error;

// How #[source], #[from] and #[backtrace] may be spread over fields.
#[derive(Error, Debug)]
#[error("x")]
pub struct SourceOnTwoFields {
    #[source]
    a: std::io::Error,
    #[source]
    b: std::io::Error,
}

#[derive(Error, Debug)]
#[error("x")]
pub struct FromOnTwoFields {
    #[from]
    a: std::io::Error,
    #[from]
    b: std::fmt::Error,
}

#[derive(Error, Debug)]
#[error("x")]
pub struct BacktraceOnTwoFields {
    #[backtrace]
    a: std::backtrace::Backtrace,
    #[backtrace]
    b: std::backtrace::Backtrace,
}

#[derive(Error, Debug)]
#[error("x")]
pub struct FromNotOnSource {
    #[from]
    a: std::io::Error,
    #[source]
    b: std::io::Error,
}

#[derive(Error, Debug)]
pub enum FromWithOtherFields {
    #[error("io")]
    Io(#[from] std::io::Error, String),
}

fn main() {}
