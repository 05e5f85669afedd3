//! `BacktraceField`: the backtrace types a field may hold, and how generated
//! code reaches the backtrace in one.
//!
//! A field marked `#[backtrace]` (other than the source, which forwards to
//! its own backtrace) must hold a backtrace: the generated error impl is
//! bounded by `FieldType: BacktraceField`, reported at the attribute, so any
//! other type is an error there, on stable compilers too, where nothing else
//! would use the field. A trait rather than a test of the type's name sees
//! through type aliases.
//!
//! The forms accepted are the backtrace itself, behind `Box` or `Arc`, or an
//! `Option` of one of these. Where the field's written type shows which (a
//! path ending in `Backtrace`, `Box<Backtrace>`, `Option<...>`), generated
//! code uses the field directly; where it does not (a type alias, a type
//! parameter), it calls the methods below, so that the compiler, which
//! knows the type, decides whether the field is optional.

/// The types a `#[backtrace]` field may have; see the module comment.
#[diagnostic::on_unimplemented(
    message = "a #[backtrace] field must be a `Backtrace` or an `Option<Backtrace>`, not `{Self}`",
    label = "this field is not a backtrace",
    note = "drop #[backtrace] to keep the field as plain data, or declare it with a backtrace type"
)]
pub trait BacktraceField {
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

#[cfg(feature = "std")]
mod impls {
    use super::BacktraceField;
    use std::backtrace::Backtrace;
    use std::boxed::Box;
    use std::sync::Arc;

    impl BacktraceField for Backtrace {
        fn as_backtrace(&self) -> Option<&Backtrace> {
            Some(self)
        }
        fn capture() -> Self {
            Backtrace::capture()
        }
    }

    impl BacktraceField for Box<Backtrace> {
        fn as_backtrace(&self) -> Option<&Backtrace> {
            Some(self)
        }
        fn capture() -> Self {
            Box::new(Backtrace::capture())
        }
    }

    impl BacktraceField for Arc<Backtrace> {
        fn as_backtrace(&self) -> Option<&Backtrace> {
            Some(self)
        }
        fn capture() -> Self {
            Arc::new(Backtrace::capture())
        }
    }

    impl BacktraceField for Option<Backtrace> {
        fn as_backtrace(&self) -> Option<&Backtrace> {
            self.as_ref()
        }
        fn capture() -> Self {
            Some(Backtrace::capture())
        }
    }

    impl BacktraceField for Option<Box<Backtrace>> {
        fn as_backtrace(&self) -> Option<&Backtrace> {
            self.as_deref()
        }
        fn capture() -> Self {
            Some(Box::new(Backtrace::capture()))
        }
    }

    impl BacktraceField for Option<Arc<Backtrace>> {
        fn as_backtrace(&self) -> Option<&Backtrace> {
            self.as_deref()
        }
        fn capture() -> Self {
            Some(Arc::new(Backtrace::capture()))
        }
    }
}
