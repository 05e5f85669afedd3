//! `as_dyn_error()`: any error value, or anything that dereferences to a
//! `dyn Error`, as `&dyn Error`.
//!
//! Generated `source` methods call it on the source field. One blanket impl
//! covers sized error types; four impls cover the `dyn Error` forms, and
//! autoderef reaches those through `Box<dyn Error + ...>`, `Arc`, and
//! catch-all error types that are not errors themselves but dereference to
//! `dyn Error + Send + Sync`. The impls cannot overlap: the blanket one is
//! for sized types only.

use core::error::Error;

/// A value viewed as `&dyn Error`; see the module comment.
pub trait AsDynError<'a>: sealed::Sealed {
    /// The value as a `dyn Error` reference.
    fn as_dyn_error(&self) -> &(dyn Error + 'a);
}

impl<'a, T: Error + 'a> AsDynError<'a> for T {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

impl<'a> AsDynError<'a> for dyn Error + 'a {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

impl<'a> AsDynError<'a> for dyn Error + Send + 'a {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

impl<'a> AsDynError<'a> for dyn Error + Sync + 'a {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

impl<'a> AsDynError<'a> for dyn Error + Send + Sync + 'a {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

mod sealed {
    use core::error::Error;

    pub trait Sealed {}
    impl<T: Error> Sealed for T {}
    impl Sealed for dyn Error + '_ {}
    impl Sealed for dyn Error + Send + '_ {}
    impl Sealed for dyn Error + Sync + '_ {}
    impl Sealed for dyn Error + Send + Sync + '_ {}
}
