use faultrix::Error;

// A source is handed out as `dyn Error + 'static`: it cannot borrow.
#[derive(Error, Debug)]
#[error("x")]
pub struct BorrowedSource<'a> {
    #[source]
    cause: &'a std::io::Error,
}

#[derive(Error, Debug)]
pub enum BorrowedFrom<'a> {
    #[error("wrapped")]
    Wrapped(#[from] Wrapper<'a>),
}

#[derive(Error, Debug)]
#[error("x")]
pub struct BorrowingTraitObject<'a> {
    #[source]
    cause: Box<dyn std::error::Error + Send + 'a>,
}

#[derive(Debug)]
pub struct Wrapper<'a>(&'a str);

impl std::fmt::Display for Wrapper<'_> {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str(self.0)
    }
}

impl std::error::Error for Wrapper<'_> {}

fn main() {}
