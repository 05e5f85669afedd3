use faultrix::Error;

// Forwarding needs exactly one field, and that field is the source already.
#[derive(Error, Debug)]
#[error(transparent)]
pub struct TwoFields(std::io::Error, u8);

#[derive(Error, Debug)]
#[error(transparent)]
pub struct NoField;

#[derive(Error, Debug)]
pub enum VariantWithoutField {
    #[error(transparent)]
    Unit,
}

// Inherited from the enum, the rule applies to each variant.
#[derive(Error, Debug)]
#[error(transparent)]
pub enum InheritedTransparent {
    Io(std::io::Error),
    Pair(std::io::Error, std::io::Error),
}

#[derive(Error, Debug)]
#[error(transparent)]
pub struct StructWithSource(#[source] std::io::Error);

#[derive(Error, Debug)]
pub enum VariantWithSource {
    #[error(transparent)]
    Io(#[source] std::io::Error),
}

fn main() {}
