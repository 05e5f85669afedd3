// case: Display impl
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T, U> ::core::fmt::Display for E<T, U> where T: ::core::fmt::Debug, U: ::core::fmt::Display {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #[allow(unused_variables, deprecated, non_snake_case, clippy::used_underscore_binding)]
        match self {
            E::Unit {} => __formatter.write_str("unit"),
            E::Named { x: __self_x, y: __self_y, z: __self_z } => match (__self_x, __self_y,) {
                (__field_x, __display_y,) => ::core::write!(__formatter, "{__field_x:?} and {__display_y}")
            },
            E::Custom { r#type: __self_type, other: __self_other } => path::to::show(__self_type, __self_other, __formatter),
            E::CustomTuple(_0, _1) => Self::show(_0, _1, __formatter),
            E::Forward(_0) => ::core::fmt::Display::fmt(_0, __formatter),
            E::Recursive {} => {
                #[warn(unconditional_recursion)]
                fn _fmt() {
                    _fmt()
                }
                ::core::write!(__formatter, "{self}")
            },
            E::Bare { code, Some: __self_Some } => ::core::write!(__formatter, "{}", code + code),
            E::Shorthand { Some: __self_Some } => ::core::write!(__formatter, "{}", __self_Some),
        }
    }
}
