use faultrix::Error;

// `{0}` could mean the first field or the first extra argument.
#[derive(Error, Debug)]
#[error("{0}: {}", "extra")]
pub struct Tuple(u8);

#[derive(Error, Debug)]
pub enum Kinds {
    #[error("named {0}", 1 + 2)]
    Named { code: u8 },
    #[error("tuple {1:?}", code = 3, value.len())]
    Tuple(u8, u8),
}

fn main() {}
