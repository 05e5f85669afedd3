//! `Source(field).as_dyn_error()`: a source field as `&dyn Error`.
//!
//! Generated `source` methods wrap a reference to the source field in
//! `Source` (a field chosen by its name `source`: `NamedSource`) and call
//! `as_dyn_error()` on the wrapper. Every step is an inherent method, so
//! generated code imports nothing. The wrapper dereferences to the next
//! step's wrapper, and method lookup walks that chain, skipping a step
//! whose method's impl bounds do not hold, and takes the first that
//! applies:
//!
//! 1. `Source` (or `NamedSource`), when the field is an error: any sized
//!    error type, or `dyn Error` with any set of auto traits (`Send`,
//!    `Sync`, `Unpin`, `UnwindSafe`, `RefUnwindSafe`, in any order);
//! 2. `Deref1`, when the field dereferences to one of those
//!    (`Box<dyn Error + Send + Sync>`, `Arc<dyn Error>`, `Rc<E>`, catch-all
//!    error types that dereference to `dyn Error + Send + Sync`);
//! 3. `Deref2`, when the field dereferences to one in two steps
//!    (`Arc<Box<dyn Error + Send + Sync>>`);
//! 4. `NotAnError`, for everything else: its method always applies, and it
//!    asks `T: ErrorSource`, which holds only for error types, which step 1
//!    takes, so a field that is not an error is reported at the field in
//!    the words of that trait's message, not as a method that cannot be
//!    found.
//!
//! A field chosen by its name takes the same steps through wrappers of its
//! own (`NamedDeref1`, `NamedDeref2`, `NamedNotAnError`), whose last asks
//! `T: NamedErrorSource`, which says why the field is the source. Each
//! wrapper has one inherent impl: lookup considers the methods of every
//! wrapper in the chain.

// The first wrapper is taken by value (it is one reference), the later
// ones by reference, as lookup reaches them through `Deref`; the methods are
// named for what generated code asks of them, and nobody else calls them.
#![allow(clippy::wrong_self_convention, clippy::must_use_candidate)]

use core::error::Error;
use core::ops::Deref;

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

// The wrappers of one kind of source, from the one generated code names to
// the last step, whose method is written out below: an error about a field
// then quotes its bound as written, not as a macro's.
macro_rules! source_steps {
    ($(#[$doc:meta])* $first:ident, $deref1:ident, $deref2:ident, $last:ident) => {
        $(#[$doc])*
        #[repr(transparent)]
        pub struct $first<'a, T: ?Sized>(pub &'a T);

        /// Step 2 of the module comment: a source that dereferences to an
        /// error.
        #[repr(transparent)]
        pub struct $deref1<'a, T: ?Sized>(&'a T);

        /// Step 3 of the module comment: a source that dereferences to an
        /// error in two steps.
        #[repr(transparent)]
        pub struct $deref2<'a, T: ?Sized>(&'a T);

        /// Step 4 of the module comment: a source that is not an error.
        #[repr(transparent)]
        pub struct $last<'a, T: ?Sized>(&'a T);

        next_step!($first => $deref1);
        next_step!($deref1 => $deref2);
        next_step!($deref2 => $last);

        impl<'a, 'b, T: DynError<'a> + ?Sized> $first<'b, T> {
            /// The field, which is an error, as `&dyn Error`.
            #[inline]
            pub fn as_dyn_error(self) -> &'b (dyn Error + 'a) {
                self.0.dyn_error()
            }
        }

        impl<'a, 'b, T> $deref1<'b, T>
        where
            T: Deref + ?Sized,
            T::Target: DynError<'a>,
        {
            /// The error the field dereferences to, as `&dyn Error`.
            #[inline]
            pub fn as_dyn_error(&self) -> &'b (dyn Error + 'a) {
                (**self.0).dyn_error()
            }
        }

        impl<'a, 'b, T> $deref2<'b, T>
        where
            T: Deref + ?Sized,
            T::Target: Deref,
            <T::Target as Deref>::Target: DynError<'a>,
        {
            /// The error the field dereferences to in two steps, as
            /// `&dyn Error`.
            #[inline]
            pub fn as_dyn_error(&self) -> &'b (dyn Error + 'a) {
                (***self.0).dyn_error()
            }
        }
    };
}

// One step's wrapper as the next one's: the same reference.
macro_rules! next_step {
    ($from:ident => $to:ident) => {
        impl<'b, T: ?Sized> Deref for $from<'b, T> {
            type Target = $to<'b, T>;

            #[inline]
            fn deref(&self) -> &Self::Target {
                // SAFETY: both wrappers are `repr(transparent)` over the
                // same `&'b T`.
                unsafe { &*core::ptr::from_ref(self).cast::<Self::Target>() }
            }
        }
    };
}

source_steps!(
    /// A reference to a source field, for `as_dyn_error()`.
    Source,
    Deref1,
    Deref2,
    NotAnError
);

source_steps!(
    /// A reference to a source field chosen by its name `source`, for
    /// `as_dyn_error()`.
    NamedSource,
    NamedDeref1,
    NamedDeref2,
    NamedNotAnError
);

impl<'b, T: ?Sized> NotAnError<'b, T> {
    /// Compiles only where it is never taken; see the module comment.
    #[inline]
    pub fn as_dyn_error(&self) -> &'b (dyn Error + 'static)
    where
        T: ErrorSource,
    {
        self.0.error_source()
    }
}

impl<'b, T: ?Sized> NamedNotAnError<'b, T> {
    /// Compiles only where it is never taken; see the module comment.
    #[inline]
    pub fn as_dyn_error(&self) -> &'b (dyn Error + 'static)
    where
        T: NamedErrorSource,
    {
        self.0.error_source()
    }
}

/// What the last step of the module comment asks of a source field marked
/// `#[source]` or `#[from]`, or forwarded by `#[error(transparent)]`: an
/// error type. Any field for which it holds is taken by step 1, so the
/// last step compiles only where it is never taken, and it reports every
/// other field in these words.
#[diagnostic::on_unimplemented(
    message = "`{Self}` is not an error type",
    label = "a source must implement `std::error::Error`",
    note = "the source of an error is the field marked #[source] or #[from], or the one field of #[error(transparent)]",
    note = "to keep the field as plain data, drop #[source] or #[from]; to keep it as the source, wrap it in a type that implements `Error`"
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

/// [`ErrorSource`] for a field that is the source because it is named
/// `source`.
#[diagnostic::on_unimplemented(
    message = "`{Self}` is not an error type",
    label = "a source must implement `std::error::Error`",
    note = "a field named `source` is the error's source, unless another field is marked #[source]",
    note = "to keep the field as plain data, rename it or mark another field #[source]; to keep it as the source, wrap it in a type that implements `Error`"
)]
pub trait NamedErrorSource: ErrorSource {}

impl<T: Error + 'static> NamedErrorSource for T {}
