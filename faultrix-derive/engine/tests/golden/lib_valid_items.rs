// case: #[error("x")] struct S;
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for S {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::core::fmt::Display for S {
    #[allow(non_snake_case, clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #[allow(unused_variables, deprecated)]
        let Self {} = self;
        __formatter.write_str("x")
    }
}

// case: enum E { #[error("a")] A, #[error(transparent)] B(std::io::Error) }
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for E {
    fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::__private21::Error + 'static)> {
        #[allow(deprecated)]
        match self {
            E::A { .. } => ::core::option::Option::None,
            E::B { 0: transparent } => ::faultrix::__private21::Error::source(::faultrix::__private21::Source { 0: transparent }.as_dyn_error()),
        }
    }
}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::core::fmt::Display for E {
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #[allow(unused_variables, deprecated, non_snake_case, clippy::used_underscore_binding)]
        match self {
            E::A {} => __formatter.write_str("a"),
            E::B(_0) => ::core::fmt::Display::fmt(_0, __formatter),
        }
    }
}

// case: struct NoDisplay { #[source] s: std::io::Error }
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for NoDisplay {
    fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::__private21::Error + 'static)> {
        ::core::option::Option::Some(::faultrix::__private21::Source { 0: &self.s }.as_dyn_error())
    }
}

// case: #[error("x")] struct W(#[from] std::io::Error);
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for W {
    fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::__private21::Error + 'static)> {
        ::core::option::Option::Some(::faultrix::__private21::Source { 0: &self.0 }.as_dyn_error())
    }
}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::core::fmt::Display for W {
    #[allow(non_snake_case, clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #[allow(unused_variables, deprecated)]
        let Self(_0) = self;
        __formatter.write_str("x")
    }
}
#[allow(deprecated, unused_qualifications,)]
#[automatically_derived]
impl ::core::convert::From<std::io::Error> for W {
    #[allow(clippy::redundant_field_names)]
    fn from(source: std::io::Error) -> Self {
        W { 0: source, }
    }
}
