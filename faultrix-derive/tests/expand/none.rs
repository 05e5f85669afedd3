// A file without any derive(Error).
#[derive(Debug, Clone)]
pub struct Point {
    x: i32,
    y: i32,
}

pub enum Error {
    Nope,
}

fn main() {
    let _ = Point { x: 1, y: 2 }.clone();
}
