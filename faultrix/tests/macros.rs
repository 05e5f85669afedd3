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
