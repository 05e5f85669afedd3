//! Every type a backtrace field may have, written out and behind aliases:
//! each builds on every compiler, a `From` conversion captures into it, and
//! where derived errors have `provide` (nightly, or `RUSTC_BOOTSTRAP=1`) the
//! field's own backtrace is the one offered, in a struct and in a variant.
#![deny(warnings)]

use faultrix::Error;
use std::backtrace::{Backtrace, BacktraceStatus};
use std::error::Error as StdError;
use std::sync::Arc;

#[derive(Error, Debug)]
#[error("leaf")]
pub struct Leaf;

pub type Plain = Backtrace;
pub type Boxed = Box<Backtrace>;
pub type Shared = Arc<Backtrace>;
pub type Maybe = Option<Backtrace>;
pub type MaybeBoxed = Option<Box<Backtrace>>;
pub type MaybeShared = Option<Arc<Backtrace>>;

/// One form: a struct and a variant converted from `Leaf` with a backtrace
/// field of type `$ty`, and `get`, how a user reaches the backtrace in such
/// a field. The type's tokens are pasted as they are, as a user writes them.
macro_rules! form {
    ($name:ident: [$($ty:tt)*], $get:expr) => {
        mod $name {
            use super::*;

            #[derive(Error, Debug)]
            #[error("converted")]
            pub struct Converted {
                #[from]
                pub source: Leaf,
                #[backtrace]
                pub trace: $($ty)*,
            }

            #[derive(Error, Debug)]
            pub enum Variants {
                #[error("converted")]
                Converted(#[from] Leaf, #[backtrace] $($ty)*),
            }

            pub fn get(trace: &$($ty)*) -> Option<&Backtrace> {
                let get: fn(&$($ty)*) -> Option<&Backtrace> = $get;
                get(trace)
            }
        }
    };
}

form!(plain: [Backtrace], |t| Some(t));
form!(boxed: [Box<Backtrace>], |t| Some(t));
form!(shared: [Arc<Backtrace>], |t| Some(t));
form!(optional: [Option<Backtrace>], Option::as_ref);
form!(optional_boxed: [Option<Box<Backtrace>>], Option::as_deref);
form!(optional_shared: [Option<Arc<Backtrace>>], Option::as_deref);
form!(alias_plain: [Plain], |t| Some(t));
form!(alias_boxed: [Boxed], |t| Some(t));
form!(alias_shared: [Shared], |t| Some(t));
form!(alias_optional: [Maybe], Option::as_ref);
form!(alias_optional_boxed: [MaybeBoxed], Option::as_deref);
form!(alias_optional_shared: [MaybeShared], Option::as_deref);
form!(optional_of_alias: [Option<Plain>], Option::as_ref);
form!(box_of_alias: [Box<Plain>], |t| Some(t));

/// A backtrace field whose type is a parameter: the impls hold for the
/// backtrace types, offer what the instance holds, and convert into any of
/// them.
#[derive(Error, Debug)]
#[error("generic")]
pub struct Generic<T> {
    #[backtrace]
    pub trace: T,
}

#[derive(Error, Debug)]
#[error("generic")]
pub struct GenericConverted<T> {
    #[from]
    pub source: Leaf,
    #[backtrace]
    pub trace: T,
}

// Backtrace capture is decided once per process from the environment; turn
// it on before the first capture so that the conversions' captures show.
fn enable_backtraces() {
    static ONCE: std::sync::Once = std::sync::Once::new();
    ONCE.call_once(|| std::env::set_var("RUST_LIB_BACKTRACE", "1"));
}

/// What the error offers: the provided backtrace where derived errors
/// provide, else `expected` itself (there is nothing to check there but
/// that the forms build and convert).
#[cfg(faultrix_can_provide)]
fn offered<'a>(
    error: &'a (dyn StdError + 'static),
    _expected: Option<&'a Backtrace>,
) -> Option<&'a Backtrace> {
    faultrix::__private21::request_ref::<Backtrace>(error)
}
#[cfg(not(faultrix_can_provide))]
fn offered<'a>(
    _error: &'a (dyn StdError + 'static),
    expected: Option<&'a Backtrace>,
) -> Option<&'a Backtrace> {
    expected
}

fn same(a: Option<&Backtrace>, b: Option<&Backtrace>) -> bool {
    match (a, b) {
        (Some(a), Some(b)) => std::ptr::eq(a, b),
        (None, None) => true,
        _ => false,
    }
}

#[test]
fn every_form_converts_and_offers_its_field() {
    enable_backtraces();
    macro_rules! check {
        ($($name:ident),*) => {$({
            let name = stringify!($name);
            let error = $name::Converted::from(Leaf);
            let own = $name::get(&error.trace);
            assert!(own.is_some_and(|b| b.status() == BacktraceStatus::Captured), "{name}: not captured");
            assert!(same(offered(&error, own), own), "{name}: struct offers another backtrace");
            assert_eq!(error.source().unwrap().to_string(), "leaf", "{name}");

            let variant = $name::Variants::from(Leaf);
            let $name::Variants::Converted(_, trace) = &variant;
            let own = $name::get(trace);
            assert!(own.is_some(), "{name}: variant not captured");
            assert!(same(offered(&variant, own), own), "{name}: variant offers another backtrace");
        })*};
    }
    check!(
        plain,
        boxed,
        shared,
        optional,
        optional_boxed,
        optional_shared,
        alias_plain,
        alias_boxed,
        alias_shared,
        alias_optional,
        alias_optional_boxed,
        alias_optional_shared,
        optional_of_alias,
        box_of_alias
    );
}

#[test]
fn an_empty_optional_field_offers_nothing() {
    let cases: [(&str, &(dyn StdError + 'static)); 4] = [
        ("optional", &optional::Converted { source: Leaf, trace: None }),
        ("alias of optional", &alias_optional::Converted { source: Leaf, trace: None }),
        ("alias of optional box", &alias_optional_boxed::Variants::Converted(Leaf, None)),
        ("parameter", &Generic::<MaybeShared> { trace: None }),
    ];
    for (name, error) in cases {
        assert!(offered(error, None).is_none(), "{name}");
    }
}

#[test]
fn a_parameter_offers_what_the_instance_holds() {
    enable_backtraces();
    let plain = Generic { trace: Backtrace::force_capture() };
    assert!(same(offered(&plain, Some(&plain.trace)), Some(&plain.trace)));
    let optional: Generic<MaybeBoxed> = Generic { trace: Some(Box::new(Backtrace::force_capture())) };
    let own = optional.trace.as_deref();
    assert!(same(offered(&optional, own), own));

    let converted = GenericConverted::<Backtrace>::from(Leaf);
    assert_eq!(converted.trace.status(), BacktraceStatus::Captured);
    assert!(same(offered(&converted, Some(&converted.trace)), Some(&converted.trace)));
    let converted = GenericConverted::<MaybeShared>::from(Leaf);
    let own = converted.trace.as_deref();
    assert!(own.is_some());
    assert!(same(offered(&converted, own), own));
}

/// An alias that takes a lifetime it does not use: a field of it names the
/// item's lifetime and nothing else, and is a backtrace like the type it
/// names, in a struct and in an enum that converts into it.
pub type Borrowed<'a> = Backtrace;

#[derive(Error, Debug)]
#[error("borrowed {name}")]
pub struct BorrowedTrace<'a> {
    pub name: &'a str,
    #[backtrace]
    pub trace: Borrowed<'a>,
}

#[derive(Error, Debug)]
pub enum BorrowedVariants<'a> {
    #[error("converted")]
    Converted(#[from] Leaf, #[backtrace] Borrowed<'a>),
    #[error("named {name}")]
    Named {
        name: &'a str,
        #[backtrace]
        trace: Borrowed<'a>,
    },
}

#[test]
fn an_alias_with_a_lifetime_converts_and_offers_its_field() {
    enable_backtraces();
    // `offered` takes a `'static` error, which a static name makes this.
    let name = "x";
    let error = BorrowedTrace { name, trace: Backtrace::force_capture() };
    assert_eq!(error.to_string(), "borrowed x");
    assert!(same(offered(&error, Some(&error.trace)), Some(&error.trace)));

    let converted = BorrowedVariants::from(Leaf);
    let BorrowedVariants::Converted(_, trace) = &converted else { panic!("not converted") };
    assert_eq!(trace.status(), BacktraceStatus::Captured);
    assert!(same(offered(&converted, Some(trace)), Some(trace)));
    assert_eq!(converted.source().unwrap().to_string(), "leaf");

    let named = BorrowedVariants::Named { name, trace: Backtrace::force_capture() };
    let BorrowedVariants::Named { trace, .. } = &named else { panic!("not named") };
    assert!(same(offered(&named, Some(trace)), Some(trace)));
}
