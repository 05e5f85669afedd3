use faultrix::Error;

// #[faultrix(crate = ...)] written wrong: each error at the token it is
// about, and nothing else reported for the item.
#[derive(Error, Debug)]
#[faultrix(krate = faultrix)]
#[error("x")]
pub struct UnknownKey;

#[derive(Error, Debug)]
#[faultrix(crate = faultrix::<u8>)]
#[error("x")]
pub struct GenericArguments;

#[derive(Error, Debug)]
#[faultrix(crate = "faultrix::")]
#[error("x")]
pub struct UnfinishedString;

#[derive(Error, Debug)]
#[faultrix(crate = 1)]
#[error("x")]
pub struct NotAPath;

#[derive(Error, Debug)]
#[faultrix(crate = faultrix, crate = faultrix)]
#[error("x")]
pub struct Repeated;

#[derive(Error, Debug)]
#[faultrix(crate = faultrix)]
#[faultrix(crate = "faultrix")]
#[error("x")]
pub struct RepeatedAttribute;

#[derive(Error, Debug)]
#[faultrix]
#[error("x")]
pub struct NoArguments;

#[derive(Error, Debug)]
pub enum OnAVariant {
    #[error("x")]
    #[faultrix(crate = faultrix)]
    A,
}

fn main() {}
