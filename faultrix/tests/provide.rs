//! Backtraces offered through `provide`. Derived errors have `provide`
//! where the compiler has the request API (nightly, or `RUSTC_BOOTSTRAP=1`),
//! and this crate enables no feature for them: `request_ref` is reached
//! through the runtime crate, so that nothing here needs a feature gate.
//! On other compilers the file is empty.
#![cfg(faultrix_can_provide)]
#![deny(warnings)]

use faultrix::__private21::request_ref;
use std::backtrace::Backtrace;
use std::error::Error as StdError;
use std::ops::Deref;
use std::ptr;

use faultrix::Error;

#[derive(Error, Debug)]
#[error("inner")]
pub struct Inner {
    backtrace: Backtrace,
}

fn inner() -> Inner {
    Inner { backtrace: Backtrace::force_capture() }
}

fn provided<'a>(error: &'a (dyn StdError + 'static)) -> Option<&'a Backtrace> {
    request_ref::<Backtrace>(error)
}

#[test]
fn own_backtrace_field_is_provided() {
    let error = inner();
    assert!(ptr::eq(provided(&error).unwrap(), &error.backtrace));
}

#[test]
fn optional_backtrace_is_provided_when_present() {
    #[derive(Error, Debug)]
    #[error("maybe")]
    pub struct Maybe {
        #[backtrace]
        trace: Option<Backtrace>,
    }
    assert!(provided(&Maybe { trace: None }).is_none());
    let error = Maybe { trace: Some(Backtrace::force_capture()) };
    assert!(ptr::eq(provided(&error).unwrap(), error.trace.as_ref().unwrap()));
}

#[test]
fn source_is_asked_before_the_own_backtrace() {
    #[derive(Error, Debug)]
    #[error("outer")]
    pub struct Outer {
        source: Inner,
        backtrace: Backtrace,
    }
    let error = Outer { source: inner(), backtrace: Backtrace::force_capture() };
    assert!(ptr::eq(provided(&error).unwrap(), &error.source.backtrace));
}

#[test]
fn backtrace_attribute_on_the_source_forwards_to_it() {
    #[derive(Error, Debug)]
    #[error("wrapper")]
    pub struct Wrapper {
        #[from]
        #[backtrace]
        source: Inner,
    }
    let error = Wrapper::from(inner());
    assert!(ptr::eq(provided(&error).unwrap(), &error.source.backtrace));
}

/// Without a backtrace field of its own there is no `provide`: a request
/// does not reach the source, `#[from]` or not, however the source could
/// answer it.
#[test]
fn source_without_a_backtrace_field_is_not_asked() {
    #[derive(Error, Debug)]
    #[error("converted")]
    pub struct Converted {
        #[from]
        source: Inner,
    }
    #[derive(Error, Debug)]
    pub enum Kinds {
        #[error("converted")]
        Converted(#[from] Inner),
        #[error("marked")]
        Marked(#[source] Converted),
    }
    assert!(provided(&inner()).is_some());
    assert!(provided(&Converted::from(inner())).is_none());
    assert!(provided(&Kinds::from(inner())).is_none());
    assert!(provided(&Kinds::Marked(Converted::from(inner()))).is_none());
}

#[test]
fn from_captures_a_backtrace_that_is_then_provided() {
    #[derive(Error, Debug)]
    #[error("captured")]
    pub struct Captured {
        #[from]
        source: std::fmt::Error,
        backtrace: Backtrace,
    }
    let error = Captured::from(std::fmt::Error);
    assert!(ptr::eq(provided(&error).unwrap(), &error.backtrace));
}

/// Not an error itself; dereferences to one, as catch-all error types do.
#[derive(Debug)]
pub struct CatchAll(Box<dyn StdError + Send + Sync>);

impl Deref for CatchAll {
    type Target = dyn StdError + Send + Sync + 'static;
    fn deref(&self) -> &Self::Target {
        &*self.0
    }
}

#[test]
fn enum_variants_forward_through_dyn_sources() {
    #[derive(Error, Debug)]
    pub enum Failure {
        #[error("boxed")]
        Boxed(
            #[source]
            #[backtrace]
            Box<dyn StdError + Send + Sync>,
        ),
        #[error("catch-all")]
        Any(
            #[source]
            #[backtrace]
            CatchAll,
        ),
        #[error("plain")]
        Plain,
    }
    let boxed = Failure::Boxed(Box::new(inner()));
    let Failure::Boxed(source) = &boxed else { unreachable!() };
    let expected = &source.downcast_ref::<Inner>().unwrap().backtrace;
    assert!(ptr::eq(provided(&boxed).unwrap(), expected));

    let any = Failure::Any(CatchAll(Box::new(inner())));
    let Failure::Any(source) = &any else { unreachable!() };
    let expected = &source.0.downcast_ref::<Inner>().unwrap().backtrace;
    assert!(ptr::eq(provided(&any).unwrap(), expected));

    assert!(provided(&Failure::Plain).is_none());
}
