//! `faultrix_provide(request)`: forwards a `provide` request to a source.
//!
//! Generated `provide` methods call it on the source field so that values
//! the source offers (its backtrace, say) are found through the outer
//! error. It is one blanket impl over `?Sized` errors, so it also serves
//! `dyn Error` reached through a `Box` or a catch-all error type.
//! Compiled only where the generic member access feature is accepted.

use core::error::{Error, Request};

/// Forwarding of `provide` requests; see the module comment.
pub trait FaultrixProvide: sealed::Sealed {
    /// Passes the request to this error's own `provide`.
    fn faultrix_provide<'a>(&'a self, request: &mut Request<'a>);
}

impl<T: Error + ?Sized> FaultrixProvide for T {
    #[inline]
    fn faultrix_provide<'a>(&'a self, request: &mut Request<'a>) {
        self.provide(request);
    }
}

mod sealed {
    use core::error::Error;

    pub trait Sealed {}
    impl<T: Error + ?Sized> Sealed for T {}
}
