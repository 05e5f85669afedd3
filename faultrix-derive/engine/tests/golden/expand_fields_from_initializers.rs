// case: struct S { source: io::Error }
{ source: source, }

// case: struct S(io::Error);
{ 0: source, }

// case: struct S { source: Option<io::Error> }
{ source: ::core::option::Option::Some(source), }

// case: struct S { source: io::Error, backtrace: Backtrace }
{ source: source, backtrace: ::core::convert::From::from(::faultrix::__private21::Backtrace::capture()), }

// case: struct S(io::Error, Option<Backtrace>);
{ 0: source, 1: ::core::option::Option::Some(::faultrix::__private21::Backtrace::capture()), }

// case: struct S(io::Error, Option<Box<std::backtrace::Backtrace>>);
{ 0: source, 1: ::core::option::Option::Some(::core::convert::From::from(::faultrix::__private21::Backtrace::capture())), }

// case: struct S { source: io::Error, bt: Option<std::sync::Arc<Backtrace>> }
{ source: source, bt: ::core::option::Option::Some(::core::convert::From::from(::faultrix::__private21::Backtrace::capture())), }

// case: struct S { source: io::Error, bt: Box<Backtrace> }
{ source: source, bt: ::core::convert::From::from(::faultrix::__private21::Backtrace::capture()), }

// case: struct S { source: io::Error, bt: MaybeTrace }
{ source: source, bt: ::faultrix::__private21::CaptureInto::<MaybeTrace>::new().capture(), }

// case: struct S { source: io::Error, bt: Option<Trace> }
{ source: source, bt: ::faultrix::__private21::CaptureInto::<Option<Trace> >::new().capture(), }

// case: struct S { source: io::Error, bt: Arc<Trace> }
{ source: source, bt: ::faultrix::__private21::CaptureInto::<Arc<Trace> >::new().capture(), }

// case: struct S { bt: std::backtrace::Backtrace, r#type: Option<E> }
{ r#type: ::core::option::Option::Some(source), bt: ::core::convert::From::from(::faultrix::__private21::Backtrace::capture()), }
