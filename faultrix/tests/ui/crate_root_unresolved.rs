// A root that names nothing is reported at the path the user wrote, bare
// or in a string, and only there.
#[derive(faultrix::Error, Debug)]
#[faultrix(crate = no_such_crate::errors)]
#[error("x")]
pub struct Unresolved;

#[derive(faultrix::Error, Debug)]
#[faultrix(crate = "no_such_crate")]
#[error("{0:p} {1}")]
pub struct UnresolvedInString(*const u8, String);

fn main() {}
