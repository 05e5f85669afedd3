//! `Source(field).as_dyn_error()`: a source field as `&dyn Error`.
//!
//! Generated `source` methods wrap a reference to the source field in
//! `Source` and call `as_dyn_error()` on the wrapper. Method lookup on the
//! wrapper tries, in this order, and takes the first that applies:
//!
//! 1. the inherent method, when the field is an error: any sized error
//!    type, or `dyn Error` with any set of auto traits (`Send`, `Sync`,
//!    `Unpin`, `UnwindSafe`, `RefUnwindSafe`, in any order);
//! 2. [`AsDynError`] on `Source`, when the field dereferences to one of
//!    those (`Box<dyn Error + Send + Sync>`, `Arc<dyn Error>`, `Rc<E>`,
//!    catch-all error types that dereference to `dyn Error + Send + Sync`);
//! 3. [`AsDynError`] on `&Source`, when the field dereferences to one in
//!    two steps (`Arc<Box<dyn Error + Send + Sync>>`);
//! 4. [`AsDynError`] on `&mut Source`, for everything else: it always
//!    applies, and its method asks `T: ErrorSource`, which holds only for
//!    error types, which step 1 takes, so a field that is not an error is
//!    reported at the field in the words of `ErrorSource`'s message, not
//!    as a method that cannot be found.
//!
//! The wrapper is never dereferenced by method lookup (it has no `Deref`),
//! so the steps above are the only ones taken, in exactly that order.

// The wrappers are taken by value (they are one reference) and named for
// what generated code asks of them; nobody else calls these methods.
#![allow(clippy::wrong_self_convention, clippy::must_use_candidate)]

use core::error::Error;
use core::ops::Deref;

/// A reference to a source field, for `as_dyn_error()`.
pub struct Source<'a, T: ?Sized>(pub &'a T);

/// Error values that convert to `&(dyn Error + 'static)` in place: sized
/// error types, and `dyn Error` with any set of auto traits.
pub trait DynError<'a> {
    /// The value as a `dyn Error` reference.
    fn dyn_error(&self) -> &(dyn Error + 'a);
}

impl<'a, T: Error + 'a> DynError<'a> for T {
    #[inline]
    fn dyn_error(&self) -> &(dyn Error + 'a) {
        self
    }
}

// Every combination of the auto traits a trait object can carry beside
// `Error`. The order in which a user writes them does not matter: it names
// the same type.
macro_rules! dyn_error_forms {
    ($($($auto:path),*;)*) => {
        $(
            impl<'a> DynError<'a> for dyn Error $(+ $auto)* + 'a {
                #[inline]
                fn dyn_error(&self) -> &(dyn Error + 'a) {
                    self
                }
            }
        )*
    };
}

dyn_error_forms! {
    ;
    Send;
    Sync;
    Send, Sync;
    Unpin;
    Send, Unpin;
    Sync, Unpin;
    Send, Sync, Unpin;
    core::panic::UnwindSafe;
    Send, core::panic::UnwindSafe;
    Sync, core::panic::UnwindSafe;
    Send, Sync, core::panic::UnwindSafe;
    Unpin, core::panic::UnwindSafe;
    Send, Unpin, core::panic::UnwindSafe;
    Sync, Unpin, core::panic::UnwindSafe;
    Send, Sync, Unpin, core::panic::UnwindSafe;
    core::panic::RefUnwindSafe;
    Send, core::panic::RefUnwindSafe;
    Sync, core::panic::RefUnwindSafe;
    Send, Sync, core::panic::RefUnwindSafe;
    Unpin, core::panic::RefUnwindSafe;
    Send, Unpin, core::panic::RefUnwindSafe;
    Sync, Unpin, core::panic::RefUnwindSafe;
    Send, Sync, Unpin, core::panic::RefUnwindSafe;
    core::panic::UnwindSafe, core::panic::RefUnwindSafe;
    Send, core::panic::UnwindSafe, core::panic::RefUnwindSafe;
    Sync, core::panic::UnwindSafe, core::panic::RefUnwindSafe;
    Send, Sync, core::panic::UnwindSafe, core::panic::RefUnwindSafe;
    Unpin, core::panic::UnwindSafe, core::panic::RefUnwindSafe;
    Send, Unpin, core::panic::UnwindSafe, core::panic::RefUnwindSafe;
    Sync, Unpin, core::panic::UnwindSafe, core::panic::RefUnwindSafe;
    Send, Sync, Unpin, core::panic::UnwindSafe, core::panic::RefUnwindSafe;
}

impl<'a, 'b, T: DynError<'a> + ?Sized> Source<'b, T> {
    /// The field, which is an error, as `&dyn Error`.
    #[inline]
    pub fn as_dyn_error(self) -> &'b (dyn Error + 'a) {
        self.0.dyn_error()
    }
}

/// A source field that is reached through dereferencing, or that is not an
/// error at all; see the module comment. `'b` is the field's borrow, `'a`
/// what the `dyn Error` may borrow.
pub trait AsDynError<'a, 'b> {
    /// What the call requires to be an error: the field's own type in the
    /// last step, `WellFormed` in the others.
    type Checked: ?Sized;

    /// The field as `&dyn Error`.
    fn as_dyn_error(self) -> &'b (dyn Error + 'a)
    where
        Self::Checked: ErrorSource;
}

impl<'a, 'b, T> AsDynError<'a, 'b> for Source<'b, T>
where
    T: Deref + ?Sized,
    T::Target: DynError<'a>,
{
    type Checked = WellFormed;

    #[inline]
    fn as_dyn_error(self) -> &'b (dyn Error + 'a) {
        (**self.0).dyn_error()
    }
}

impl<'a, 'b, T> AsDynError<'a, 'b> for &Source<'b, T>
where
    T: Deref + ?Sized,
    T::Target: Deref,
    <T::Target as Deref>::Target: DynError<'a>,
{
    type Checked = WellFormed;

    #[inline]
    fn as_dyn_error(self) -> &'b (dyn Error + 'a) {
        (***self.0).dyn_error()
    }
}

impl<'a, 'b, T: ?Sized> AsDynError<'a, 'b> for &mut Source<'b, T> {
    type Checked = T;

    #[inline]
    fn as_dyn_error(self) -> &'b (dyn Error + 'a)
    where
        T: ErrorSource,
    {
        self.0.error_source()
    }
}

/// The requirement of the steps that apply only to errors, which holds.
pub type WellFormed = core::fmt::Error;

/// What the last step of the module comment asks of a source field: an
/// error type. Any field for which it holds is taken by step 1, so the last
/// step compiles only where it is never taken, and it reports every other
/// field in these words.
#[diagnostic::on_unimplemented(
    message = "`{Self}` is not an error type",
    label = "a source must implement `std::error::Error`",
    note = "the source of an error is the field marked #[source] or #[from], or else a field named `source`",
    note = "to keep the field as plain data, drop #[source] or #[from] or rename a field named `source`; to keep it as the source, wrap it in a type that implements `Error`"
)]
pub trait ErrorSource {
    /// The value as a `dyn Error` reference.
    fn error_source(&self) -> &(dyn Error + 'static);
}

impl<T: Error + 'static> ErrorSource for T {
    #[inline]
    fn error_source(&self) -> &(dyn Error + 'static) {
        self
    }
}
