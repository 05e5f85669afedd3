//! Derived types in a 2024-edition crate (this test target's edition):
//! words that edition reserves must come out of the derive in a form it
//! accepts.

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

#[test]
fn gen_fields_in_messages() {
    assert_eq!(Named { r#gen: 3 }.to_string(), "gen is 3, 3");
    assert_eq!(Variants::Struct { r#gen: 4 }.to_string(), "variant 4");
    assert_eq!(Variants::Tuple(5).to_string(), "tuple 5");
}
