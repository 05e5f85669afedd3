// case: #[from] struct S<'a, T: Clone> where T: Copy { cause: Option<E>, r: &'a T }
#[allow(deprecated, unused_qualifications, clippy::elidable_lifetime_names, clippy::needless_lifetimes,)]
#[automatically_derived]
impl< 'a, T: Clone> ::core::convert::From<E> for S< 'a, T> where T: Copy {
    #[allow(clippy::redundant_field_names)]
    fn from(source: E) -> Self {
        S { cause: ::core::option::Option::Some(source), }
    }
}
