//! Backtrace fields: the types a `#[backtrace]` field may have, the check
//! that it has one, and how generated code reaches the backtrace in one.
//!
//! The forms accepted are the backtrace itself, behind `Box` or `Arc`, or an
//! `Option` of one of these: the types that implement [`BacktraceType`]. A
//! trait rather than a test of the type's name sees through type aliases.
//!
//! A field marked `#[backtrace]` (other than the source, which forwards to
//! its own backtrace) is checked to have one of them, at the attribute, on
//! every compiler, stable ones too, where nothing else would use the field:
//!
//! - a field type that names none of the item's type or const parameters
//!   is checked by an item of its own,
//!   `const _: () = <FieldType as BacktraceType>::CHECK;`, which fails where
//!   the attribute is written for any other type. A bound
//!   `FieldType: BacktraceType` on the error impl would say the same, but
//!   the compiler reports a bound that names no parameter as a "trivial
//!   bound", adding a note about an unstable feature the user has nothing
//!   to do with, it would show the bound in the user's documentation, and
//!   a bound that names one of the item's lifetimes is not checked at all.
//!   The item writes those lifetimes as `'static`: no impl of the trait
//!   holds a lifetime or depends on one;
//! - a field type that names a type or const parameter is bounded in the
//!   error impl's where clause instead, like every other inferred bound:
//!   the impl holds where the parameter makes the field a backtrace.
//!
//! Where the field's written type shows its form (a path ending in
//! `Backtrace`, `Box<Backtrace>`, `Option<...>`), generated code uses the
//! field directly. Where it does not, the compiler, which knows the type,
//! decides whether the field is optional:
//!
//! - for a type that names a type or const parameter, generated code calls
//!   the methods of [`BacktraceType`], which the bound guarantees;
//! - for any other type (a type alias), it goes through [`BacktraceOf`] and
//!   [`CaptureInto`], whose inherent methods apply when the type is a
//!   backtrace, and otherwise those of the next wrapper, which do nothing.
//!   The check above reports such a type once, at the attribute: a call of
//!   the trait's methods would report it a second time in every method that
//!   reaches the field.

// The wrappers are taken by value and named for what generated code asks
// of them; nobody else calls their methods.
#![allow(clippy::wrong_self_convention, clippy::must_use_candidate)]

use core::marker::PhantomData;
use core::ops::Deref;

/// The types a `#[backtrace]` field may have: `Backtrace`, `Box<Backtrace>`,
/// `Arc<Backtrace>` and an `Option` of any of these.
///
/// The derive checks a `#[backtrace]` field's type against this trait, and
/// a compile error about a field of another type names it; see the module
/// comment.
#[diagnostic::on_unimplemented(
    message = "a #[backtrace] field must be a `Backtrace` or an `Option<Backtrace>`, not `{Self}`",
    label = "this field is not a backtrace",
    note = "declare the field as `Backtrace`, `Box<Backtrace>` or `Arc<Backtrace>`, or an `Option` of one of these; drop #[backtrace] to keep it as plain data"
)]
pub trait BacktraceType {
    /// What the check of a field's type names: `<FieldType as
    /// BacktraceType>::CHECK` compiles only for the types above.
    #[doc(hidden)]
    const CHECK: () = ();

    /// The backtrace the field holds: `None` only for an empty `Option`.
    #[cfg(feature = "std")]
    fn as_backtrace(&self) -> Option<&std::backtrace::Backtrace>;

    /// A field value holding a backtrace captured now, as a `From`
    /// conversion fills the field.
    #[cfg(feature = "std")]
    fn capture() -> Self
    where
        Self: Sized;
}

/// A reference to a `#[backtrace]` field whose written type does not show
/// its form, for `as_backtrace()`; see the module comment.
#[repr(transparent)]
pub struct BacktraceOf<'a, T: ?Sized>(pub &'a T);

/// The step after [`BacktraceOf`], for a field that is not a backtrace.
#[repr(transparent)]
pub struct NoBacktrace<'a, T: ?Sized>(&'a T);

impl<'a, T: ?Sized> Deref for BacktraceOf<'a, T> {
    type Target = NoBacktrace<'a, T>;

    #[inline]
    fn deref(&self) -> &Self::Target {
        // SAFETY: both wrappers are `repr(transparent)` over the same
        // `&'a T`.
        unsafe { &*core::ptr::from_ref(self).cast::<Self::Target>() }
    }
}

#[cfg(feature = "std")]
impl<'a, T: BacktraceType + ?Sized> BacktraceOf<'a, T> {
    /// The backtrace the field holds, if any.
    #[inline]
    pub fn as_backtrace(self) -> Option<&'a std::backtrace::Backtrace> {
        self.0.as_backtrace()
    }
}

#[cfg(feature = "std")]
impl<'a, T: ?Sized> NoBacktrace<'a, T> {
    /// Nothing: taken only for a field whose check fails to compile.
    #[inline]
    pub fn as_backtrace(&self) -> Option<&'a std::backtrace::Backtrace> {
        None
    }
}

/// A backtrace captured into a `#[backtrace]` field whose written type does
/// not show its form, for `capture()`; see the module comment.
pub struct CaptureInto<T>(PhantomData<fn() -> T>);

/// The step after [`CaptureInto`], for a field that is not a backtrace.
pub struct NoCapture<T>(PhantomData<fn() -> T>);

impl<T> CaptureInto<T> {
    /// The capture into a field of type `T`.
    // Only generated code makes one; a `Default` impl would serve nobody.
    #[allow(clippy::new_without_default)]
    #[inline]
    pub const fn new() -> Self {
        CaptureInto(PhantomData)
    }
}

impl<T> Deref for CaptureInto<T> {
    type Target = NoCapture<T>;

    #[inline]
    fn deref(&self) -> &Self::Target {
        &NoCapture(PhantomData)
    }
}

#[cfg(feature = "std")]
impl<T: BacktraceType> CaptureInto<T> {
    /// A field value holding a backtrace captured now.
    #[inline]
    pub fn capture(self) -> T {
        T::capture()
    }
}

impl<T> NoCapture<T> {
    /// Never returns: taken only for a field whose check fails to compile,
    /// so no program that calls it exists.
    ///
    /// # Panics
    ///
    /// Always.
    #[inline]
    pub fn capture(&self) -> T {
        unreachable!("a #[backtrace] field that is not a backtrace compiles only with a compile error")
    }
}

// The compiler lists the implementors of a trait that is not implemented;
// the note names the forms in words instead.
#[cfg(feature = "std")]
#[allow(unknown_or_malformed_diagnostic_attributes)]
mod impls {
    use super::BacktraceType;
    use std::backtrace::Backtrace;
    use std::boxed::Box;
    use std::sync::Arc;

    #[diagnostic::do_not_recommend]
    impl BacktraceType for Backtrace {
        fn as_backtrace(&self) -> Option<&Backtrace> {
            Some(self)
        }
        fn capture() -> Self {
            Backtrace::capture()
        }
    }

    #[diagnostic::do_not_recommend]
    impl BacktraceType for Box<Backtrace> {
        fn as_backtrace(&self) -> Option<&Backtrace> {
            Some(self)
        }
        fn capture() -> Self {
            Box::new(Backtrace::capture())
        }
    }

    #[diagnostic::do_not_recommend]
    impl BacktraceType for Arc<Backtrace> {
        fn as_backtrace(&self) -> Option<&Backtrace> {
            Some(self)
        }
        fn capture() -> Self {
            Arc::new(Backtrace::capture())
        }
    }

    #[diagnostic::do_not_recommend]
    impl BacktraceType for Option<Backtrace> {
        fn as_backtrace(&self) -> Option<&Backtrace> {
            self.as_ref()
        }
        fn capture() -> Self {
            Some(Backtrace::capture())
        }
    }

    #[diagnostic::do_not_recommend]
    impl BacktraceType for Option<Box<Backtrace>> {
        fn as_backtrace(&self) -> Option<&Backtrace> {
            self.as_deref()
        }
        fn capture() -> Self {
            Some(Box::new(Backtrace::capture()))
        }
    }

    #[diagnostic::do_not_recommend]
    impl BacktraceType for Option<Arc<Backtrace>> {
        fn as_backtrace(&self) -> Option<&Backtrace> {
            self.as_deref()
        }
        fn capture() -> Self {
            Some(Arc::new(Backtrace::capture()))
        }
    }
}
