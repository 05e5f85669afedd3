//! `Var(field).as_pointer()`: the value behind `{field:p}` in a message.
//!
//! Generated code wraps the reference to the field in `Var` and formats
//! what `as_pointer()` returns with `{:p}`. Formatting forwards to the
//! field's own `Pointer` impl with the caller's formatter (flags, width and
//! all), so the output is exactly what `format!("{:p}", field)` prints.
//!
//! `as_pointer()` is an inherent method, so it is found for every field;
//! its bound is checked afterwards, which reports a field that is not a
//! pointer once, in `PointerField`'s words. The `Pointed` it returns is a
//! `Pointer` whatever the field, so formatting it adds no second error.

// The wrappers are taken by value (they are one reference) and named for
// what generated code asks of them; nobody else calls these methods.
#![allow(clippy::wrong_self_convention, clippy::must_use_candidate)]

use core::fmt::{self, Pointer};

/// A field reference formatted with `{:p}`.
pub struct Var<'a, T: ?Sized>(pub &'a T);

impl<'a, T: ?Sized> Var<'a, T> {
    /// The field, ready for `{:p}`.
    #[inline]
    pub fn as_pointer(self) -> Pointed<'a, T>
    where
        T: PointerField,
    {
        Pointed { field: self.0, fmt: T::fmt_pointer }
    }
}

/// A field with the `Pointer::fmt` of its type.
pub struct Pointed<'a, T: ?Sized> {
    field: &'a T,
    fmt: fn(&T, &mut fmt::Formatter) -> fmt::Result,
}

impl<T: ?Sized> Pointer for Pointed<'_, T> {
    #[inline]
    fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        (self.fmt)(self.field, formatter)
    }
}

/// What a field formatted with `{:p}` must be: a reference or a pointer,
/// anything that implements `Pointer`.
#[diagnostic::on_unimplemented(
    message = "`{Self}` cannot be formatted with `:p`; only references and pointers can",
    label = "`{Self}` is not a reference or a pointer",
    note = "`{{:p}}` shows the address that a reference or pointer field holds; use another format, such as `{{:?}}` or `{{:x}}`, for other values"
)]
pub trait PointerField {
    /// Formats the value with `Pointer`.
    ///
    /// # Errors
    ///
    /// Those of the formatter.
    fn fmt_pointer(&self, formatter: &mut fmt::Formatter) -> fmt::Result;
}

impl<T: Pointer + ?Sized> PointerField for T {
    #[inline]
    fn fmt_pointer(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        Pointer::fmt(self, formatter)
    }
}
