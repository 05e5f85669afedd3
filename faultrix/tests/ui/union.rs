use faultrix::Error;

#[derive(Error)]
#[error("unions cannot be errors")]
pub union U {
    a: u32,
    b: f32,
}

fn main() {}
