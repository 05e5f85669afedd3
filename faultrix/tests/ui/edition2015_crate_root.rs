//@ edition: 2015
// A root given with #[faultrix(crate = ...)] means in a 2015 crate what it
// means in the module that names it, in every position generated code puts
// it: `fx` below is only an import of this module, which a 2015 `use` path
// written at the user's tokens would look for in the crate root. The only
// error here is the misuse at the end.
extern crate faultrix;

mod inner {
    use faultrix as fx;

    #[derive(fx::Error, Debug)]
    #[faultrix(crate = fx)]
    #[error("{name} {code:p}")]
    pub struct Named {
        name: String,
        code: *const u8,
        source: ::std::io::Error,
    }

    #[derive(fx::Error, Debug)]
    #[faultrix(crate = "fx")]
    pub enum Kinds {
        #[error(transparent)]
        Io(#[from] ::std::io::Error),
        #[error("{0}")]
        Fmt(#[source] ::std::fmt::Error),
    }
}

fn main() {
    let _: u8 = "not a number";
}
