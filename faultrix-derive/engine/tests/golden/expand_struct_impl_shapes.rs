// case: #[error(transparent)] struct W(Inner);
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for W {
    fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::__private21::Error + 'static)> {
        ::faultrix::__private21::Error::source(::faultrix::__private21::Source { 0: &self.0 }.as_dyn_error())
    }
}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::core::fmt::Display for W {
    #[allow(non_snake_case, clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::fmt::Display::fmt(&self.0, __formatter)
    }
}

// case: #[error("failed")] struct E { #[source] cause: C, other: u8 }
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for E {
    fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::__private21::Error + 'static)> {
        ::core::option::Option::Some(::faultrix::__private21::Source { 0: &self.cause }.as_dyn_error())
    }
}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::core::fmt::Display for E {
    #[allow(non_snake_case, clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #[allow(unused_variables, deprecated)]
        let Self { cause: __self_cause, other: __self_other } = self;
        __formatter.write_str("failed")
    }
}

// case: #[error("failed")] struct E { #[from] source: Option<C>, backtrace: Backtrace }
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for E {
    fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::__private21::Error + 'static)> {
        ::core::option::Option::Some(::faultrix::__private21::Source { 0: self.source.as_ref()? }.as_dyn_error())
    }
    ::faultrix::__private21::provide_method! {
        self, request, {
            use ::faultrix::__private21::FaultrixProvide as _;
            if let ::core::option::Option::Some(source) = &self.source {
                source.faultrix_provide(request);
            }
            ::faultrix::__private21::provide_backtrace!(request, &self.backtrace);
        }
    }
}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::core::fmt::Display for E {
    #[allow(non_snake_case, clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #[allow(unused_variables, deprecated)]
        let Self { source: __self_source, backtrace: __self_backtrace } = self;
        __formatter.write_str("failed")
    }
}
#[allow(deprecated, unused_qualifications,)]
#[automatically_derived]
impl ::core::convert::From<C> for E {
    #[allow(clippy::redundant_field_names)]
    fn from(source: C) -> Self {
        E { source: ::core::option::Option::Some(source), backtrace: ::core::convert::From::from(::faultrix::__private21::Backtrace::capture()), }
    }
}

// case: struct E { source: C }
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for E {
    fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::__private21::Error + 'static)> {
        ::core::option::Option::Some(::faultrix::__private21::NamedSource { 0: &self.source }.as_dyn_error())
    }
}

// case: struct E;
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for E {}

// case: #[error("unit")] struct U;
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for U {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::core::fmt::Display for U {
    #[allow(non_snake_case, clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #[allow(unused_variables, deprecated)]
        let Self {} = self;
        __formatter.write_str("unit")
    }
}

// case: #[error("tuple")] struct T(u8);
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for T {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::core::fmt::Display for T {
    #[allow(non_snake_case, clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #[allow(unused_variables, deprecated)]
        let Self(_0) = self;
        __formatter.write_str("tuple")
    }
}

// case: #[error("code {0}")] struct T(u8);
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for T {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::core::fmt::Display for T {
    #[allow(non_snake_case, clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #[allow(unused_variables, deprecated)]
        let Self(_0) = self;
        match (::faultrix::__private21::Show { 0: _0 }.as_display(),) {
            (__display0,) => ::core::write!(__formatter, "code {__display0}")
        }
    }
}

// case: #[error("{x} {}", code + 1)] struct E { code: u8, x: u8, Some: u8 }
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for E {}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::core::fmt::Display for E {
    #[allow(non_snake_case, clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #[allow(unused_variables, deprecated)]
        let Self { code, x: __self_x, Some: __self_Some } = self;
        match (::faultrix::__private21::Show { 0: __self_x }.as_display(),) {
            (__display_x,) => ::core::write!(__formatter, "{__display_x} {}", code + 1)
        }
    }
}

// case: #[error("x")] struct r#Match { #[from] source: C }
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::faultrix::__private21::Error for r#Match {
    fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::__private21::Error + 'static)> {
        ::core::option::Option::Some(::faultrix::__private21::Source { 0: &self.source }.as_dyn_error())
    }
}
#[allow(unused_qualifications)]
#[automatically_derived]
impl ::core::fmt::Display for r#Match {
    #[allow(non_snake_case, clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #[allow(unused_variables, deprecated)]
        let Self { source: __self_source } = self;
        __formatter.write_str("x")
    }
}
#[allow(deprecated, unused_qualifications,)]
#[automatically_derived]
impl ::core::convert::From<C> for r#Match {
    #[allow(clippy::redundant_field_names)]
    fn from(source: C) -> Self {
        r#Match { source: source, }
    }
}
