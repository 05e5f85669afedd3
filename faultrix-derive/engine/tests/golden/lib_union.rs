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
