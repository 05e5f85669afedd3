// case: From impls
#[allow(deprecated, unused_qualifications, clippy::elidable_lifetime_names, clippy::needless_lifetimes,)]
#[automatically_derived]
impl< 'a> ::core::convert::From<std::io::Error> for E< 'a> {
    #[allow(clippy::redundant_field_names)]
    fn from(source: std::io::Error) -> Self {
        E::A { 0: source, }
    }
}
#[allow(deprecated, unused_qualifications, clippy::elidable_lifetime_names, clippy::needless_lifetimes,)]
#[automatically_derived]
impl< 'a> ::core::convert::From<std::fmt::Error> for E< 'a> {
    #[allow(clippy::redundant_field_names)]
    fn from(source: std::fmt::Error) -> Self {
        E::C { source: ::core::option::Option::Some(source), trace: ::core::option::Option::Some(::faultrix::__private21::Backtrace::capture()), }
    }
}
#[allow(deprecated, unused_qualifications, clippy::elidable_lifetime_names, clippy::needless_lifetimes,)]
#[automatically_derived]
impl< 'a> ::core::convert::From<Traced> for E< 'a> {
    #[allow(clippy::redundant_field_names)]
    fn from(source: Traced) -> Self {
        E::D { source: source, }
    }
}
