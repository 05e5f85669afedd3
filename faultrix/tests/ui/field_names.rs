use faultrix::Error;

// Arguments and shared messages that name fields the type does not have:
// the derive knows the fields.
#[derive(Error, Debug)]
#[error("failed at {}", .0)]
pub struct NamedFields {
    path: String,
    code: u32,
}

#[derive(Error, Debug)]
#[error("code {code}")]
pub enum SharedMessage {
    One { code: u32 },
    Two { other: u32 },
}

#[derive(Error, Debug)]
#[error("code {}", .code)]
pub enum SharedArguments {
    One { code: u32 },
    Two(u32),
}

fn main() {}
