// case: error impl
#[allow(unused_qualifications)]
#[automatically_derived]
impl<T> ::faultrix::__private21::Error for E<T> where T: ::faultrix::__private21::Error + 'static + ::faultrix::__private21::Error, Self: ::core::fmt::Debug + ::core::fmt::Display {
    fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::__private21::Error + 'static)> {
        #[allow(deprecated)]
        match self {
            E::Unit { .. } => ::core::option::Option::None,
            E::Named { cause: source, .. } => ::core::option::Option::Some(::faultrix::__private21::Source { 0: source }.as_dyn_error()),
            E::Optional { 0: source, .. } => ::core::option::Option::Some(::faultrix::__private21::Source { 0: source.as_ref()? }.as_dyn_error()),
            E::ByName { source: source, .. } => ::core::option::Option::Some(::faultrix::__private21::NamedSource { 0: source }.as_dyn_error()),
            E::Forward { 0: transparent } => ::faultrix::__private21::Error::source(::faultrix::__private21::Source { 0: transparent }.as_dyn_error()),
            E::Plain { .. } => ::core::option::Option::None,
        }
    }
}
