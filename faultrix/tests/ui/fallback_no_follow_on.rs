use faultrix::Error;

// After the attribute error, the type still implements Display and the
// error trait, so code using it reports nothing more. It need not even be
// Debug.
#[derive(Error)]
#[error("one")]
#[error("two")]
pub struct MyError;

fn describe(e: &MyError) -> String {
    e.to_string()
}

fn main() {
    let _ = describe(&MyError);
}
