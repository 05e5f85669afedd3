use faultrix::Error;

// Once one variant has a message, every variant needs a way to display.
#[derive(Error, Debug)]
pub enum Partial {
    #[error("first")]
    First,
    /// Documented, but without a message.
    Second { code: u8 },
    #[error(transparent)]
    Third(std::io::Error),
}

fn main() {}
