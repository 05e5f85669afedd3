//! `BacktraceField`: the check behind `#[backtrace]`.
//!
//! A field marked `#[backtrace]` (other than the source, which forwards to
//! its own backtrace) must hold a backtrace: the generated error impl is
//! bounded by `FieldType: BacktraceField`, reported at the attribute, so any
//! other type is an error there, on stable compilers too, where nothing else
//! would use the field. A trait rather than a test of the type's name sees
//! through type aliases.
//! The forms accepted are those the generated `provide` and `From` code can
//! use: the backtrace itself, behind `Box` or `Arc`, or an `Option` of one
//! of these.

/// The types a `#[backtrace]` field may have; see the module comment.
#[diagnostic::on_unimplemented(
    message = "a #[backtrace] field must be a `Backtrace` or an `Option<Backtrace>`, not `{Self}`",
    label = "this field is not a backtrace"
)]
pub trait BacktraceField {}

#[cfg(feature = "std")]
mod impls {
    use super::BacktraceField;
    use std::backtrace::Backtrace;
    use std::boxed::Box;
    use std::sync::Arc;

    impl BacktraceField for Backtrace {}
    impl BacktraceField for Box<Backtrace> {}
    impl BacktraceField for Arc<Backtrace> {}
    impl BacktraceField for Option<Backtrace> {}
    impl BacktraceField for Option<Box<Backtrace>> {}
    impl BacktraceField for Option<Arc<Backtrace>> {}
}
