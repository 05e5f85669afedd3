//! What generated `provide` methods are made of.
//!
//! The request API is unstable, and a crate that names it needs
//! `#![feature(error_generic_member_access)]`. So generated code never names
//! it: the derive writes invocations of the two macros below, and the
//! tokens that name the API come from their expansions, which
//! `allow_internal_unstable` lets compile in a crate that enables nothing.
//! Where the compiler lacks the API (`cfg(faultrix_can_provide)` unset, see the
//! build script) the method macro expands to nothing, so the same derived
//! code builds on every toolchain and offers `provide` where it can.

/// `provide_method! { self, request, { body } }` writes
/// `fn provide(&self, request: &mut Request)` with that body. The receiver
/// and the request's name come from the caller, so that the body's `self`
/// and `request` name the method's parameters (macro hygiene would keep
/// names the macro wrote apart from the caller's).
#[cfg(faultrix_can_provide)]
#[doc(hidden)]
#[macro_export]
#[allow_internal_unstable(error_generic_member_access)]
macro_rules! __faultrix_provide_method {
    ($self:tt, $request:tt, { $($body:tt)* }) => {
        fn provide<'__request>(
            &'__request $self,
            $request: &mut ::core::error::Request<'__request>,
        ) {
            $($body)*
        }
    };
}

/// Without the request API: no `provide` method, and the trait's default
/// stands.
#[cfg(not(faultrix_can_provide))]
#[doc(hidden)]
#[macro_export]
macro_rules! __faultrix_provide_method {
    ($($tokens:tt)*) => {};
}

/// `provide_backtrace!(request, value)` offers `value`, a
/// `&Backtrace`, to the request. Used only inside `provide_method!`, so it
/// exists only where that writes a method.
#[cfg(all(faultrix_can_provide, feature = "std"))]
#[doc(hidden)]
#[macro_export]
#[allow_internal_unstable(error_generic_member_access)]
macro_rules! __faultrix_provide_backtrace {
    ($request:tt, $value:expr) => {
        $request.provide_ref::<$crate::__private21::Backtrace>($value)
    };
}

#[cfg(faultrix_can_provide)]
pub use self::forward::FaultrixProvide;

/// `faultrix_provide(request)`: forwards a `provide` request to a source.
///
/// Generated `provide` methods call it on the source field so that values
/// the source offers (its backtrace, say) are found through the outer
/// error. It is one blanket impl over `?Sized` errors, so it also serves
/// `dyn Error` reached through a `Box` or a catch-all error type.
#[cfg(faultrix_can_provide)]
mod forward {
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
}

/// `request_ref::<T>(error)`, callable from a crate that enables no
/// feature: how this crate's tests look at what derived errors provide. Not
/// for use elsewhere; it exists only where the request API does.
#[cfg(faultrix_can_provide)]
pub fn request_ref<'a, T: ?Sized + 'static>(error: &'a (dyn core::error::Error + 'static)) -> Option<&'a T> {
    core::error::request_ref::<T>(error)
}
