// case: #[error("x")] struct S { backtrace: std::backtrace::Backtrace }
provide_method! {
    self, request, {
        ::faultrix::__private21::provide_backtrace!(request, &self.backtrace);
    }
}

// case: #[error("x")] struct S { #[backtrace] bt: Option<Backtrace> }
provide_method! {
    self, request, {
        if let ::core::option::Option::Some(backtrace) = &self.bt {
            ::faultrix::__private21::provide_backtrace!(request, backtrace);
        }
    }
}

// case: #[error("x")] struct S { #[backtrace] bt: Option<std::sync::Arc<Backtrace>> }
provide_method! {
    self, request, {
        if let ::core::option::Option::Some(backtrace) = &self.bt {
            ::faultrix::__private21::provide_backtrace!(request, backtrace);
        }
    }
}

// case: #[error("x")] struct S { #[backtrace] bt: Box<Backtrace> }
provide_method! {
    self, request, {
        ::faultrix::__private21::provide_backtrace!(request, &self.bt);
    }
}

// case: #[error("x")] struct S { #[backtrace] bt: MaybeTrace }
provide_method! {
    self, request, {
        if let ::core::option::Option::Some(backtrace) = ::faultrix::__private21::BacktraceOf(&self.bt).as_backtrace() {
            ::faultrix::__private21::provide_backtrace!(request, backtrace);
        }
    }
}

// case: #[error("x")] struct S<T> { #[backtrace] bt: Option<T> }
provide_method! {
    self, request, {
        if let ::core::option::Option::Some(backtrace) = ::faultrix::__private21::BacktraceField::as_backtrace(&self.bt) {
            ::faultrix::__private21::provide_backtrace!(request, backtrace);
        }
    }
}

// case: #[error("x")] struct S(#[source] E, Backtrace);
provide_method! {
    self, request, {
        use ::faultrix::__private21::FaultrixProvide as _;
        self.0.faultrix_provide(request);
        ::faultrix::__private21::provide_backtrace!(request, &self.1);
    }
}

// case: #[error("x")] struct S { #[source] s: E, #[backtrace] b: Backtrace }
provide_method! {
    self, request, {
        use ::faultrix::__private21::FaultrixProvide as _;
        self.s.faultrix_provide(request);
        ::faultrix::__private21::provide_backtrace!(request, &self.b);
    }
}

// case: #[error("x")] struct S { #[source] #[backtrace] inner: E }
provide_method! {
    self, request, {
        use ::faultrix::__private21::FaultrixProvide as _;
        self.inner.faultrix_provide(request);
    }
}

// case: #[error("x")] struct S { #[from] #[backtrace] inner: Option<E> }
provide_method! {
    self, request, {
        use ::faultrix::__private21::FaultrixProvide as _;
        if let ::core::option::Option::Some(source) = &self.inner {
            source.faultrix_provide(request);
        }
    }
}
