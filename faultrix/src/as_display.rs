//! `Show(field).as_display()`: a field, as something that implements
//! `Display`.
//!
//! Generated `Display` bodies wrap the reference to every field a message
//! shows with an empty format spec (`{path}`) in `Show` and call
//! `as_display()` on the wrapper. `Path` and `PathBuf` have no `Display`
//! impl, yet a message about a path should show it, so they display through
//! `Path::display`. Method lookup on the wrapper tries, in this order:
//!
//! 1. the inherent method, when the field implements `Display`: the field
//!    itself;
//! 2. [`AsDisplay`] on `Show`, for a `Path` or `PathBuf` field;
//! 3. [`AsDisplay`] on `&Show`, for a field that dereferences to one
//!    (`&Path`, `Box<Path>`, `Cow<Path>`, `Arc<PathBuf>`);
//! 4. [`AsDisplay`] on `&mut Show`, for everything else: it always applies,
//!    and its method asks the field for `Display`, so a field without it is
//!    reported at the message as the field's type lacking `Display`, with
//!    the standard library's advice, not as a method that cannot be found.
//!
//! The wrapper has no `Deref`, so those are the only steps taken.

// The wrappers are taken by value (they are one reference) and named for
// what generated code asks of them; nobody else calls these methods.
#![allow(clippy::wrong_self_convention, clippy::must_use_candidate)]

use core::fmt::{self, Display};
#[cfg(feature = "std")]
use core::ops::Deref;

/// A reference to a field shown with `{field}`, for `as_display()`.
pub struct Show<'a, T: ?Sized>(pub &'a T);

impl<'a, T: Display + ?Sized> Show<'a, T> {
    /// The field, which implements `Display`.
    #[inline]
    pub fn as_display(self) -> &'a T {
        self.0
    }
}

/// A field shown through its `display()` method, or one that cannot be
/// shown; see the module comment.
pub trait AsDisplay<'a> {
    /// What the field displays as.
    type Target: Display;
    /// What the call requires to implement `Display`: the field's own type
    /// in the last step, a type that does in the others.
    type Checked: ?Sized;

    /// The field's display form.
    fn as_display(self) -> Self::Target
    where
        Self::Checked: Display;
}

#[cfg(feature = "std")]
use std::path::{self, Path, PathBuf};

/// `Path` and `PathBuf`, which display through `Path::display`.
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

#[cfg(feature = "std")]
impl DisplayPath for PathBuf {
    #[inline]
    fn display_path(&self) -> &Path {
        self
    }
}

#[cfg(feature = "std")]
impl<'a, T: DisplayPath + ?Sized> AsDisplay<'a> for Show<'a, T> {
    type Target = path::Display<'a>;
    type Checked = str;

    #[inline]
    fn as_display(self) -> path::Display<'a> {
        self.0.display_path().display()
    }
}

#[cfg(feature = "std")]
impl<'a, T> AsDisplay<'a> for &Show<'a, T>
where
    T: Deref + ?Sized,
    T::Target: DisplayPath,
{
    type Target = path::Display<'a>;
    type Checked = str;

    #[inline]
    fn as_display(self) -> path::Display<'a> {
        (**self.0).display_path().display()
    }
}

impl<'a, T: ?Sized> AsDisplay<'a> for &mut Show<'a, T> {
    type Target = Shown<'a, T>;
    type Checked = T;

    #[inline]
    fn as_display(self) -> Shown<'a, T>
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
