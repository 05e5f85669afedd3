// case: struct with named fields
compile_error! { "nesting too deep for #[derive(Error)]: the limit is 4096 nested types or groups" }
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T> ::faultrix::__private21::Error for S<T> where T: Copy, for< 'workaround> S<T> : ::core::fmt::Debug, {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T> ::core::fmt::Display for S<T> where T: Copy {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::unreachable!()
    }
}

// case: tuple struct
compile_error! { "nesting too deep for #[derive(Error)]: the limit is 4096 nested types or groups" }
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T> ::faultrix::__private21::Error for S<T> where T: Copy, for< 'workaround> S<T> : ::core::fmt::Debug, {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T> ::core::fmt::Display for S<T> where T: Copy {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::unreachable!()
    }
}

// case: enum
compile_error! { "nesting too deep for #[derive(Error)]: the limit is 4096 nested types or groups" }
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T: Clone> ::faultrix::__private21::Error for E<T> where T: Copy, for< 'workaround> E<T> : ::core::fmt::Debug, {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T: Clone> ::core::fmt::Display for E<T> where T: Copy {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::unreachable!()
    }
}

// case: crate root
compile_error! { "nesting too deep for #[derive(Error)]: the limit is 4096 nested types or groups" }
#[allow(unused_qualifications)]
#[automatically_derived]
impl fx::__private21::Error for S where for< 'workaround> S: ::core::fmt::Debug, {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::core::fmt::Display for S {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::unreachable!()
    }
}
