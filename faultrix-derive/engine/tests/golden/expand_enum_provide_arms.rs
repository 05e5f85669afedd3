// case: provide method
provide_method! {
    self, request, {
        #[allow(deprecated)]
        match self {
            E::NoBacktrace { .. } => {}
            E::ByType { backtrace: backtrace, source: source, .. } => {
                use ::faultrix::__private21::FaultrixProvide as _;
                source.faultrix_provide(request);
                ::faultrix::__private21::provide_backtrace!(request, backtrace);
            }
            E::OptionalSource { backtrace: backtrace, source: source, .. } => {
                use ::faultrix::__private21::FaultrixProvide as _;
                if let ::core::option::Option::Some(source) = source {
                    source.faultrix_provide(request);
                }
                ::faultrix::__private21::provide_backtrace!(request, backtrace);
            }
            E::Both { inner: source, .. } => {
                use ::faultrix::__private21::FaultrixProvide as _;
                source.faultrix_provide(request);
            }
            E::Marked { bt: backtrace, .. } => {
                if let ::core::option::Option::Some(backtrace) = backtrace {
                    ::faultrix::__private21::provide_backtrace!(request, backtrace);
                }
            }
            E::Alone { 0: backtrace, .. } => {
                ::faultrix::__private21::provide_backtrace!(request, backtrace);
            }
            E::SourceOfBacktraceType { bt: source, .. } => {
                use ::faultrix::__private21::FaultrixProvide as _;
                source.faultrix_provide(request);
            }
            E::Aliased { 0: backtrace, .. } => {
                if let ::core::option::Option::Some(backtrace) = ::faultrix::__private21::BacktraceOf(backtrace).as_backtrace() {
                    ::faultrix::__private21::provide_backtrace!(request, backtrace);
                }
            }
        }
    }
}
