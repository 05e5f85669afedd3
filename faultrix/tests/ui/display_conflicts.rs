use faultrix::Error;

// One item or variant displays itself one way: forwarding, a message, or a
// function (and a function only in enums).
#[derive(Error, Debug)]
#[error(transparent)]
#[error("also a message")]
pub struct TransparentAndMessage(std::io::Error);

#[derive(Error, Debug)]
pub enum TransparentAndFmt {
    #[error(transparent)]
    #[error(fmt = describe)]
    Io(std::io::Error),
}

#[derive(Error, Debug)]
#[error(fmt = describe)]
#[error("also a message")]
pub struct FmtAndMessage;

#[derive(Error, Debug)]
#[error(fmt = describe)]
pub struct FmtOnStruct;

fn main() {}
