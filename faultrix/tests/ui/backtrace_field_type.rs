// A #[backtrace] field other than the source must hold a backtrace; an alias
// of the backtrace type, or of its Option, does.
use faultrix::Error;
use std::backtrace::Backtrace;

type Trace = Backtrace;
type MaybeTrace = Option<Backtrace>;

#[derive(Error, Debug)]
#[error("aliased")]
pub struct Aliased {
    #[backtrace]
    trace: Trace,
}

#[derive(Error, Debug)]
#[error("optional")]
pub struct OptionalAlias {
    #[backtrace]
    trace: MaybeTrace,
}

// The source may carry the attribute: it then forwards to its own backtrace.
#[derive(Error, Debug)]
#[error("forwarding")]
pub struct Forwarding {
    #[source]
    #[backtrace]
    inner: std::io::Error,
}

#[derive(Error, Debug)]
#[error("code")]
pub struct NotABacktrace {
    #[backtrace]
    code: u8,
}

#[derive(Error, Debug)]
pub enum Variants {
    #[error("traced")]
    Traced {
        #[backtrace]
        trace: Box<Backtrace>,
    },
    #[error("named")]
    Named {
        #[backtrace]
        name: String,
    },
}

// A conversion that captures into such a field adds no second error.
#[derive(Error, Debug)]
#[error("converted")]
pub struct Converted {
    #[from]
    source: std::io::Error,
    #[backtrace]
    note: String,
}

fn main() {}
