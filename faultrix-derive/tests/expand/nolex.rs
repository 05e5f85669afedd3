use faultrix::Error;

#[derive(Error, Debug)]
#[error("unterminated)]
pub struct Broken;
