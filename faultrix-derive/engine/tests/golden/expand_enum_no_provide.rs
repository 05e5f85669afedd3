// case: From impl
#[allow(deprecated, unused_qualifications,)]
#[automatically_derived]
impl ::core::convert::From<Inner> for E {
    #[allow(clippy::redundant_field_names)]
    fn from(source: Inner) -> Self {
        E::A { source: source, backtrace: ::core::convert::From::from(::faultrix::__private21::Backtrace::capture()), }
    }
}
