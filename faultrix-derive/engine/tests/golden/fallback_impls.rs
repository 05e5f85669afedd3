// case: #[error("a")] #[error("b")] pub struct S { x: u8 }
compile_error! { "only one #[error(...)] attribute is allowed" }
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for S where for< 'workaround> S: ::core::fmt::Debug, {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::core::fmt::Display for S {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::unreachable!()
    }
}

// case: #[error] struct S<'a, T: Clone + 'a, const N: usize = 3> where T: Send { x: &'a T }
compile_error! { "expected attribute arguments in parentheses: #[error(...)]" }
#[allow(unused_qualifications)]
#[automatically_derived]
impl< 'a, T: Clone + 'a, const N: usize> ::faultrix::__private21::Error for S< 'a, T, N> where T: Send, for< 'workaround> S< 'a, T, N> : ::core::fmt::Debug, {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl< 'a, T: Clone + 'a, const N: usize> ::core::fmt::Display for S< 'a, T, N> where T: Send {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::unreachable!()
    }
}

// case: #[error] struct S<T> where T: Send, T: Sync, { x: T }
compile_error! { "expected attribute arguments in parentheses: #[error(...)]" }
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T> ::faultrix::__private21::Error for S<T> where T: Send, T: Sync, for< 'workaround> S<T> : ::core::fmt::Debug, {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T> ::core::fmt::Display for S<T> where T: Send, T: Sync, {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::unreachable!()
    }
}

// case: #[error] struct S<T> where { x: T }
compile_error! { "expected attribute arguments in parentheses: #[error(...)]" }
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T> ::faultrix::__private21::Error for S<T> where for< 'workaround> S<T> : ::core::fmt::Debug, {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T> ::core::fmt::Display for S<T> {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::unreachable!()
    }
}

// case: #[error] enum E<T> where T: Copy { A(T) }
compile_error! { "expected attribute arguments in parentheses: #[error(...)]" }
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T> ::faultrix::__private21::Error for E<T> where T: Copy, for< 'workaround> E<T> : ::core::fmt::Debug, {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T> ::core::fmt::Display for E<T> where T: Copy {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::unreachable!()
    }
}

// case: union U<T: Copy> { a: T, b: u8 }
compile_error! { "union as errors are not supported" }
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T: Copy> ::faultrix::__private21::Error for U<T> where for< 'workaround> U<T> : ::core::fmt::Debug, {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T: Copy> ::core::fmt::Display for U<T> {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::unreachable!()
    }
}
