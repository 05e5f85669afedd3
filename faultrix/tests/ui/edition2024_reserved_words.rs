//@ edition: 2024
// Words the 2024 edition reserves come out of the derive in a form that
// edition accepts: the only error here is the misuse at the end.
use faultrix::Error;

#[derive(Error, Debug)]
#[error("gen is {gen}, {}", .gen)]
pub struct Named {
    pub r#gen: u8,
}

#[derive(Error, Debug)]
pub enum Variants {
    #[error("variant {gen}")]
    Struct { r#gen: u8 },
    #[error("tuple {0}")]
    Tuple(u8),
}

#[derive(Error, Debug)]
#[error(transparent)]
pub struct NotOneField(u8, u8);

fn main() {
    let _ = (Named { r#gen: 3 }.to_string(), Variants::Struct { r#gen: 4 }, Variants::Tuple(5));
}
