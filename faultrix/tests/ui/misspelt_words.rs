use faultrix::Error;

// The derive's own words, misspelt.
#[derive(Error, Debug)]
#[error(transparant)]
pub struct Transparent(std::io::Error);

#[derive(Error, Debug)]
pub enum Fmt {
    #[error(fmtt = show)]
    A,
}

#[derive(Error, Debug)]
#[eror("x")]
pub struct AttributeName {
    #[sorce]
    cause: std::io::Error,
}

fn show(f: &mut std::fmt::Formatter) -> std::fmt::Result {
    f.write_str("a")
}

fn main() {}
