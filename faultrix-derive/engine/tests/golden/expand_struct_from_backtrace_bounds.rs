// case: a parameter
#[allow(deprecated, unused_qualifications,)]
#[automatically_derived]
impl<T> ::core::convert::From<E> for S<T> where T: Send, T: ::faultrix::__private21::BacktraceField {
    #[allow(clippy::redundant_field_names)]
    fn from(source: E) -> Self {
        S { source: source, trace: ::faultrix::__private21::BacktraceField::capture(), }
    }
}

// case: a type that shows its form
#[allow(deprecated, unused_qualifications,)]
#[automatically_derived]
impl<T> ::core::convert::From<E> for S<T> {
    #[allow(clippy::redundant_field_names)]
    fn from(source: E) -> Self {
        S { source: source, trace: ::core::convert::From::from(::faultrix::__private21::Backtrace::capture()), }
    }
}

// case: a concrete alias
#[allow(deprecated, unused_qualifications,)]
#[automatically_derived]
impl<T> ::core::convert::From<E> for S<T> {
    #[allow(clippy::redundant_field_names)]
    fn from(source: E) -> Self {
        S { source: source, trace: ::faultrix::__private21::CaptureInto::<MaybeTrace>::new().capture(), }
    }
}

// case: an alias with a lifetime
#[allow(deprecated, unused_qualifications, clippy::elidable_lifetime_names, clippy::needless_lifetimes,)]
#[automatically_derived]
impl< 'a> ::core::convert::From<E> for S< 'a> {
    #[allow(clippy::redundant_field_names)]
    fn from(source: E) -> Self {
        S { source: source, trace: ::faultrix::__private21::CaptureInto::<Trace< 'a>>::new().capture(), }
    }
}
