use faultrix::Error;

#[derive(Error, Debug)]
pub enum Misused {
    #[error("first")]
    First,
    /// Documented, but without a message.
    Second { code: u8 },
}

#[derive(Error, Debug)]
#[error("fine")]
pub struct Fine;

#[derive(Error, Debug)]
#[error("two sources")]
pub struct TwoFroms(#[from] std::io::Error, #[source] std::fmt::Error);
