use faultrix::Error;

// Malformed format strings are reported by the formatting macro, at the
// message.
#[derive(Error, Debug)]
#[error("unclosed {code")]
pub struct Unclosed {
    code: u8,
}

#[derive(Error, Debug)]
#[error("stray {code} {")]
pub struct Stray {
    code: u8,
}

#[derive(Error, Debug)]
#[error("missing {nope}")]
pub struct Missing {
    code: u8,
}

// After a rewritten placeholder: the message as a whole is reported.
#[derive(Error, Debug)]
#[error("{code:?} unmatched }")]
pub struct Unmatched {
    code: u8,
}

fn main() {}
