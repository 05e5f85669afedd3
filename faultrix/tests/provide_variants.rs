//! Backtraces offered by enum variants through `provide`: which of a
//! variant's own backtrace and its source's is found first. Compiled only
//! where the compiler has the request API; no feature gate (see
//! `provide.rs`).
#![cfg(faultrix_can_provide)]
#![deny(warnings)]

use faultrix::__private21::request_ref;
use std::backtrace::Backtrace;
use std::error::Error as StdError;
use std::ptr;

use faultrix::Error;

#[derive(Error, Debug)]
#[error("inner")]
pub struct Inner {
    backtrace: Backtrace,
}

#[derive(Error, Debug)]
#[error("no backtrace")]
pub struct Bare;

fn inner() -> Inner {
    Inner { backtrace: Backtrace::force_capture() }
}

fn provided<'a>(error: &'a (dyn StdError + 'static)) -> Option<&'a Backtrace> {
    request_ref::<Backtrace>(error)
}

#[derive(Error, Debug)]
pub enum Failure {
    // Recognised by type: the source is asked first.
    #[error("by type")]
    ByType { source: Inner, backtrace: Backtrace },
    // The source answers nothing: the own backtrace is found.
    #[error("bare source")]
    BareSource { source: Bare, backtrace: Backtrace },
    #[error("optional source")]
    OptionalSource { source: Option<Inner>, backtrace: Backtrace },
    // Marked explicitly: the variant's own backtrace, even with a source.
    #[error("marked")]
    Marked {
        #[source]
        cause: Inner,
        #[backtrace]
        trace: Backtrace,
    },
    // One field both: forwarded to.
    #[error("both")]
    Both(
        #[from]
        #[backtrace]
        Inner,
    ),
    #[error("optional own")]
    OptionalOwn(#[backtrace] Option<Backtrace>),
    #[error("none")]
    Nothing,
}

#[test]
fn which_backtrace_each_variant_offers() {
    let by_type = Failure::ByType { source: inner(), backtrace: Backtrace::force_capture() };
    let Failure::ByType { source, .. } = &by_type else { unreachable!() };
    assert!(ptr::eq(provided(&by_type).unwrap(), &source.backtrace));

    let bare = Failure::BareSource { source: Bare, backtrace: Backtrace::force_capture() };
    let Failure::BareSource { backtrace, .. } = &bare else { unreachable!() };
    assert!(ptr::eq(provided(&bare).unwrap(), backtrace));

    let some = Failure::OptionalSource { source: Some(inner()), backtrace: Backtrace::force_capture() };
    let Failure::OptionalSource { source, .. } = &some else { unreachable!() };
    assert!(ptr::eq(provided(&some).unwrap(), &source.as_ref().unwrap().backtrace));
    let none = Failure::OptionalSource { source: None, backtrace: Backtrace::force_capture() };
    let Failure::OptionalSource { backtrace, .. } = &none else { unreachable!() };
    assert!(ptr::eq(provided(&none).unwrap(), backtrace));

    let marked = Failure::Marked { cause: inner(), trace: Backtrace::force_capture() };
    let Failure::Marked { trace, .. } = &marked else { unreachable!() };
    assert!(ptr::eq(provided(&marked).unwrap(), trace));

    let both = Failure::from(inner());
    let Failure::Both(source) = &both else { unreachable!() };
    assert!(ptr::eq(provided(&both).unwrap(), &source.backtrace));

    assert!(provided(&Failure::OptionalOwn(None)).is_none());
    let own = Failure::OptionalOwn(Some(Backtrace::force_capture()));
    let Failure::OptionalOwn(trace) = &own else { unreachable!() };
    assert!(ptr::eq(provided(&own).unwrap(), trace.as_ref().unwrap()));

    assert!(provided(&Failure::Nothing).is_none());
}

#[test]
fn struct_with_marked_backtrace_still_asks_its_source_first() {
    #[derive(Error, Debug)]
    #[error("outer")]
    pub struct Outer {
        #[source]
        cause: Inner,
        #[backtrace]
        trace: Backtrace,
    }
    let error = Outer { cause: inner(), trace: Backtrace::force_capture() };
    assert!(ptr::eq(provided(&error).unwrap(), &error.cause.backtrace));
    assert!(!ptr::eq(provided(&error).unwrap(), &error.trace));
}

#[test]
fn generic_variants_provide() {
    #[derive(Error, Debug)]
    pub enum Generic<E> {
        #[error("wrapped")]
        Wrapped { source: E, backtrace: Backtrace },
    }
    let error = Generic::Wrapped { source: inner(), backtrace: Backtrace::force_capture() };
    let Generic::Wrapped { source, .. } = &error;
    assert!(ptr::eq(provided(&error).unwrap(), &source.backtrace));
}
