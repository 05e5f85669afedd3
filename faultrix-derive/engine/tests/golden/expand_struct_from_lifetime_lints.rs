// case: #[error("x")] struct S<'a> { #[from] source: E, r: std::marker::PhantomData<&'a ()> }
#[allow(deprecated, unused_qualifications, clippy::elidable_lifetime_names, clippy::needless_lifetimes,)]
#[automatically_derived]
impl< 'a> ::core::convert::From<E> for S< 'a> {
    #[allow(clippy::redundant_field_names)]
    fn from(source: E) -> Self {
        S { source: source, }
    }
}
