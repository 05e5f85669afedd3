//! `Show(field).as_display()`: a field, as something that implements
//! `Display`.
//!
//! Generated `Display` bodies wrap the reference to every field a message
//! shows with an empty format spec (`{path}`) in `Show` and call
//! `as_display()` on the wrapper. `Path` and `PathBuf` have no `Display`
//! impl, yet a message about a path should show it, so they display through
//! `Path::display`. Every step is an inherent method, so generated code
//! imports nothing: each wrapper dereferences to the next step's, and
//! method lookup walks that chain, skipping a step whose method's impl
//! bounds do not hold, and takes the first that applies:
//!
//! 1. `Show`, when the field implements `Display`: the field itself;
//! 2. `ShowPath`, for a `Path` field or one that dereferences to a path
//!    in any number of steps (`PathBuf`, `&Path`, `Box<Path>`, `Cow<Path>`,
//!    `Arc<PathBuf>`);
//! 3. `NoDisplay`, for everything else: its method always applies, and it
//!    asks the field for `Display`, so a field without it is reported at
//!    the message as the field's type lacking `Display`, with the standard
//!    library's advice, not as a method that cannot be found.

// The first wrapper is taken by value (it is one reference), the later
// ones by reference, as lookup reaches them through `Deref`; the methods are
// named for what generated code asks of them, and nobody else calls them.
#![allow(clippy::wrong_self_convention, clippy::must_use_candidate)]

use core::fmt::{self, Display};
use core::ops::Deref;

/// A reference to a field shown with `{field}`, for `as_display()`.
#[repr(transparent)]
pub struct Show<'a, T: ?Sized>(pub &'a T);

impl<'a, T: Display + ?Sized> Show<'a, T> {
    /// The field, which implements `Display`.
    #[inline]
    pub fn as_display(self) -> &'a T {
        self.0
    }
}

/// Step 2 of the module comment: a path field.
#[repr(transparent)]
pub struct ShowPath<'a, T: ?Sized>(&'a T);

/// Step 3 of the module comment: a field without `Display`.
#[repr(transparent)]
pub struct NoDisplay<'a, T: ?Sized>(&'a T);

// One step's wrapper as the next one's: the same reference.
macro_rules! next_step {
    ($from:ident, $to:ident) => {
        impl<'a, T: ?Sized> Deref for $from<'a, T> {
            type Target = $to<'a, T>;

            #[inline]
            fn deref(&self) -> &Self::Target {
                // SAFETY: both wrappers are `repr(transparent)` over the
                // same `&'a T`.
                unsafe { &*core::ptr::from_ref(self).cast::<Self::Target>() }
            }
        }
    };
}

next_step!(Show, ShowPath);
next_step!(ShowPath, NoDisplay);

#[cfg(feature = "std")]
use std::path::{self, Path};

/// `Path`, and what dereferences to it in any number of steps, which
/// display through `Path::display`.
#[cfg(feature = "std")]
pub trait DisplayPath {
    /// The path.
    fn display_path(&self) -> &Path;
}

#[cfg(feature = "std")]
impl DisplayPath for Path {
    #[inline]
    fn display_path(&self) -> &Path {
        self
    }
}

// Only sized types dereference here, so the impl for the unsized `Path`
// cannot overlap it.
#[cfg(feature = "std")]
impl<T: Deref> DisplayPath for T
where
    T::Target: DisplayPath,
{
    #[inline]
    fn display_path(&self) -> &Path {
        (**self).display_path()
    }
}

#[cfg(feature = "std")]
impl<'a, T: DisplayPath + ?Sized> ShowPath<'a, T> {
    /// The path's display form.
    #[inline]
    pub fn as_display(&self) -> path::Display<'a> {
        self.0.display_path().display()
    }
}

impl<'a, T: ?Sized> NoDisplay<'a, T> {
    /// Compiles only where it is never taken; see the module comment.
    #[inline]
    pub fn as_display(&self) -> Shown<'a, T>
    where
        T: Display,
    {
        Shown { field: self.0, fmt: T::fmt }
    }
}

/// A field with the `Display::fmt` of its type, taken where the type is
/// known to implement it. It is `Display` whatever the field's type, so a
/// field that lacks `Display` is reported once, where `as_display()`
/// asks for it, and not again where the message formats the result.
pub struct Shown<'a, T: ?Sized> {
    field: &'a T,
    fmt: fn(&T, &mut fmt::Formatter) -> fmt::Result,
}

impl<T: ?Sized> Display for Shown<'_, T> {
    #[inline]
    fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        (self.fmt)(self.field, formatter)
    }
}
