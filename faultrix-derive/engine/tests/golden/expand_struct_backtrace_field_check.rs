// case: error impl
#[allow(unused_qualifications)]
#[automatically_derived]
impl< 'a, T: Tr> ::faultrix::__private21::Error for S< 'a, T> where T: Copy, Option<& 'a T>: ::faultrix::__private21::BacktraceField, Self: ::core::fmt::Debug + ::core::fmt::Display {
    ::faultrix::__private21::provide_method! {
        self, request, {
            if let ::core::option::Option::Some(backtrace) = ::faultrix::__private21::BacktraceField::as_backtrace(&self.trace) {
                ::faultrix::__private21::provide_backtrace!(request, backtrace);
            }
        }
    }
}
