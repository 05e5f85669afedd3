//! `Var`: the value behind `{field:p}` in a message.
//!
//! Generated code wraps the reference to the field, `Var(field)`, and
//! formats the wrapper with `{:p}`. Formatting forwards to the field's own
//! `Pointer` impl with the caller's formatter (flags, width and all), so the
//! output is exactly what `format!("{:p}", field)` prints.

use core::fmt::{self, Pointer};

/// A field reference formatted with `{:p}`.
pub struct Var<'a, T: ?Sized>(pub &'a T);

impl<T: Pointer + ?Sized> Pointer for Var<'_, T> {
    #[inline]
    fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        Pointer::fmt(self.0, formatter)
    }
}
