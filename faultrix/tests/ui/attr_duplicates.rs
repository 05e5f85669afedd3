use faultrix::Error;

// A second helper attribute of the same kind in one list is reported at the
// second one.
#[derive(Error, Debug)]
#[error("first")]
#[error("second")]
pub struct TwoMessages;

#[derive(Error, Debug)]
#[error("x")]
pub struct TwoSources {
    #[source]
    #[source]
    cause: std::io::Error,
}

#[derive(Error, Debug)]
#[error("x")]
pub struct TwoBacktraces {
    #[backtrace]
    #[backtrace]
    trace: std::backtrace::Backtrace,
}

#[derive(Error, Debug)]
#[error("x")]
pub struct TwoFroms {
    #[from]
    #[from]
    cause: std::io::Error,
}

#[derive(Error, Debug)]
pub enum TwoTransparents {
    #[error(transparent)]
    #[error(transparent)]
    Io(std::io::Error),
}

#[derive(Error, Debug)]
pub enum TwoFmts {
    #[error(fmt = first)]
    #[error(fmt = second)]
    Unit,
}

fn main() {}
