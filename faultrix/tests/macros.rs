// Items that reach the derive through macro_rules!: written by a macro, and
// handed to a macro that adds the derive (so the item's tokens and the
// derive's call site come from different hygiene contexts).
#![deny(warnings)]

use faultrix::Error;
use std::error::Error as StdError;

#[derive(Error, Debug)]
#[error("leaf")]
pub struct Leaf;

macro_rules! with_derive {
    ($($item:item)*) => {
        $(
            #[derive(Error, Debug)]
            $item
        )*
    };
}

with_derive! {
    #[error(transparent)]
    pub struct Transparent(Leaf);

    #[error("optional")]
    pub struct Optional {
        #[source]
        cause: Option<Leaf>,
    }

    #[error("converted")]
    pub struct Converted(#[from] Leaf);

    #[error("code {code} of {0:?}", code = 7)]
    pub struct Message(u8);

    pub enum Variants {
        #[error(transparent)]
        Forward(Leaf),
        #[error("named {name}")]
        Named { name: String, #[source] cause: Leaf },
        #[error("from")]
        From(#[from] std::fmt::Error),
    }
}

macro_rules! message_from_macro {
    ($name:ident, $msg:literal, $ty:ty) => {
        #[derive(Error, Debug)]
        #[error($msg)]
        pub struct $name(#[source] $ty);
    };
}

message_from_macro!(FromMacro, "made by a macro", Leaf);

#[test]
fn items_handed_to_a_macro() {
    assert_eq!(Transparent(Leaf).to_string(), "leaf");
    assert!(Transparent(Leaf).source().is_none());
    assert_eq!(Optional { cause: Some(Leaf) }.source().unwrap().to_string(), "leaf");
    assert!(Optional { cause: None }.source().is_none());
    assert_eq!(Converted::from(Leaf).source().unwrap().to_string(), "leaf");
    assert_eq!(Message(3).to_string(), "code 7 of 3");

    assert_eq!(Variants::Forward(Leaf).to_string(), "leaf");
    let named = Variants::Named { name: "n".into(), cause: Leaf };
    assert_eq!(named.to_string(), "named n");
    assert_eq!(named.source().unwrap().to_string(), "leaf");
    let from: Variants = std::fmt::Error.into();
    assert!(from.source().is_some());
}

#[test]
fn items_written_by_a_macro() {
    let e = FromMacro(Leaf);
    assert_eq!(e.to_string(), "made by a macro");
    assert_eq!(e.source().unwrap().to_string(), "leaf");
}

// Field types substituted from `$t:ty` fragments arrive in invisible
// groups; an optional source, a backtrace and a type parameter must be
// recognised through them.
macro_rules! typed_fields {
    ($source:ty, $param:ty) => {
        #[derive(Error, Debug)]
        #[error("wrapped")]
        pub struct MaybeSource {
            #[source]
            pub inner: $source,
        }

        #[derive(Error, Debug)]
        #[error("value {value}")]
        pub struct Generic<T> {
            pub value: $param,
        }
    };
}

typed_fields!(Option<Leaf>, T);

#[test]
fn field_types_from_type_fragments() {
    assert!(MaybeSource { inner: None }.source().is_none());
    let with = MaybeSource { inner: Some(Leaf) };
    assert_eq!(with.source().map(ToString::to_string), Some("leaf".to_string()));
    assert_eq!(Generic { value: 5 }.to_string(), "value 5");
}

// Message arguments from the macro's caller, fields from the macro itself:
// `.count` and `.0` must reach the locals the fields are bound to, as
// `{count}` in the string does.
macro_rules! message_args {
    ($named:ident, $tuple:ident, $variants:ident, $($args:tt)*) => {
        #[derive(Error, Debug)]
        #[error($($args)*)]
        pub struct $named {
            pub count: u32,
        }

        #[derive(Error, Debug)]
        #[error("tuple {}", .0 + 1)]
        pub struct $tuple(pub u32);

        #[derive(Error, Debug)]
        pub enum $variants {
            #[error($($args)*)]
            Named { count: u32 },
        }
    };
}

message_args!(ArgsFromCaller, TupleArgs, VariantArgs, "count is {} ({count})", .count);

macro_rules! positional_args {
    ($name:ident, $($args:tt)*) => {
        #[derive(Error, Debug)]
        #[error($($args)*)]
        pub struct $name(pub u32, pub u32);
    };
}

positional_args!(PositionalFromCaller, "{} then {}", .1, .0);

// The field's name passed in as a fragment, after the dot.
macro_rules! named_arg {
    ($name:ident, $field:ident) => {
        #[derive(Error, Debug)]
        #[error("value {}", .$field)]
        pub struct $name {
            pub $field: u32,
        }
    };
}

named_arg!(FieldFromCaller, width);

#[test]
fn message_arguments_from_the_caller() {
    assert_eq!(ArgsFromCaller { count: 3 }.to_string(), "count is 3 (3)");
    assert_eq!(TupleArgs(4).to_string(), "tuple 5");
    assert_eq!(VariantArgs::Named { count: 5 }.to_string(), "count is 5 (5)");
    assert_eq!(PositionalFromCaller(1, 2).to_string(), "2 then 1");
    assert_eq!(FieldFromCaller { width: 7 }.to_string(), "value 7");
}

// Widths and precisions that name fields (`name$`), in a message written by
// the macro's caller: the formatting macro looks the name up where the
// message is, not where the fields are declared.
macro_rules! counted_message {
    ($name:ident, $variants:ident, $($message:tt)*) => {
        #[derive(Error, Debug)]
        #[error($($message)*)]
        pub struct $name {
            pub value: f64,
            pub width: usize,
            pub digits: usize,
        }

        #[derive(Error, Debug)]
        pub enum $variants {
            #[error($($message)*)]
            Named { value: f64, width: usize, digits: usize },
        }
    };
}

counted_message!(CountedFromCaller, CountedVariants, "[{value:>width$.digits$}] {width}");

macro_rules! counted_literal {
    ($name:ident, $message:literal) => {
        #[derive(Error, Debug)]
        #[error($message, .value)]
        pub struct $name {
            pub value: f64,
            pub digits: usize,
        }
    };
}

counted_literal!(PrecisionFromCaller, "{:.digits$}");

#[test]
fn widths_and_precisions_named_by_the_caller() {
    let e = CountedFromCaller { value: 2.5, width: 7, digits: 2 };
    assert_eq!(e.to_string(), "[   2.50] 7");
    let e = CountedVariants::Named { value: 2.5, width: 6, digits: 1 };
    assert_eq!(e.to_string(), "[   2.5] 6");
    assert_eq!(PrecisionFromCaller { value: 1.0, digits: 3 }.to_string(), "1.000");
}
