//! `as_display()`: a field, as something that implements `Display`.
//!
//! Generated `Display` bodies call it on every field a message shows with
//! an empty format spec (`{path}`), where the binding is a reference to the
//! field. For `Display` types it is the field itself. `Path` and `PathBuf`
//! have no `Display` impl, yet a message about a path should show it, so
//! they display through `Path::display`.
//!
//! The impl for `&T` (not `T`) is what keeps these from overlapping: method
//! lookup on a `&PathBuf` binding first tries `PathBuf`'s own impl (receiver
//! `&PathBuf`), and only then, by auto-reference, the `&T` impl.

use core::fmt::Display;

/// A field viewed as something `Display`; see the module comment.
pub trait AsDisplay<'a>: sealed::Sealed {
    /// What the field displays as.
    type Target: Display;

    /// The field's display form.
    fn as_display(&'a self) -> Self::Target;
}

impl<'a, T: Display + ?Sized + 'a> AsDisplay<'a> for &T {
    type Target = &'a T;

    #[inline]
    fn as_display(&'a self) -> &'a T {
        self
    }
}

#[cfg(feature = "std")]
impl<'a> AsDisplay<'a> for std::path::Path {
    type Target = std::path::Display<'a>;

    #[inline]
    fn as_display(&'a self) -> std::path::Display<'a> {
        self.display()
    }
}

#[cfg(feature = "std")]
impl<'a> AsDisplay<'a> for std::path::PathBuf {
    type Target = std::path::Display<'a>;

    #[inline]
    fn as_display(&'a self) -> std::path::Display<'a> {
        self.display()
    }
}

mod sealed {
    use core::fmt::Display;

    pub trait Sealed {}
    impl<T: Display + ?Sized> Sealed for &T {}
    #[cfg(feature = "std")]
    impl Sealed for std::path::Path {}
    #[cfg(feature = "std")]
    impl Sealed for std::path::PathBuf {}
}
