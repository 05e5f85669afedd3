// case: enum E<T, const N: usize> { V(X) }
#[allow(deprecated, unused_qualifications,)]
#[automatically_derived]
impl<T, const N: usize> ::core::convert::From<X> for E<T, N> {
    #[allow(clippy::redundant_field_names)]
    fn from(source: X) -> Self {
        E::V { 0: source, }
    }
}
