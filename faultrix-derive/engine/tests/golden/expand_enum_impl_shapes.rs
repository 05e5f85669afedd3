// case: enum E<T> { #[error("io")] Io(#[from] std::io::Error), #[error("other {0}")] Other(T) }
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T> ::faultrix::__private21::Error for E<T> where Self: ::core::fmt::Debug + ::core::fmt::Display {
    fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::__private21::Error + 'static)> {
        #[allow(deprecated)]
        match self {
            E::Io { 0: source, .. } => ::core::option::Option::Some(::faultrix::__private21::Source { 0: source }.as_dyn_error()),
            E::Other { .. } => ::core::option::Option::None,
        }
    }
}
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T> ::core::fmt::Display for E<T> where T: ::core::fmt::Display {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #[allow(unused_variables, deprecated, non_snake_case, clippy::used_underscore_binding)]
        match self {
            E::Io(_0) => __formatter.write_str("io"),
            E::Other(_0) => match (_0,) {
                (__display0,) => ::core::write!(__formatter, "other {__display0}")
            },
        }
    }
}
#[allow(deprecated, unused_qualifications,)]
#[automatically_derived]
impl<T> ::core::convert::From<std::io::Error> for E<T> {
    #[allow(clippy::redundant_field_names)]
    fn from(source: std::io::Error) -> Self {
        E::Io { 0: source, }
    }
}

// case: enum Never {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for Never {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::core::fmt::Display for Never {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #[allow(unused_variables, deprecated, non_snake_case, clippy::used_underscore_binding)]
        match * self {}
    }
}
