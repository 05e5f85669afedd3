use faultrix::Error;

// Helper attributes written in a form they do not take.
#[derive(Error, Debug)]
#[error("x")]
pub struct SourceWithArgs {
    #[source(inner)]
    cause: std::io::Error,
}

#[derive(Error, Debug)]
#[error("x")]
pub struct BacktraceWithValue {
    #[backtrace = "yes"]
    trace: std::backtrace::Backtrace,
}

#[derive(Error, Debug)]
#[error]
pub struct BareError;

#[derive(Error, Debug)]
#[error = "message"]
pub struct NameValueError;

#[derive(Error, Debug)]
#[error(42)]
pub struct NotAString;

#[derive(Error, Debug)]
#[error()]
pub struct Empty;

#[derive(Error, Debug)]
#[error(transparent, "and more")]
pub struct TransparentWithMore(std::io::Error);

#[derive(Error, Debug)]
pub enum FmtWithoutPath {
    #[error(fmt)]
    Unit,
}

#[derive(Error, Debug)]
#[error("code {}", .0u8)]
pub struct SuffixedPosition(u8);

fn main() {}
