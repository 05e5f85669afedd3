// Display output of the message forms, transparent forwarding and
// `fmt = path` functions, checked through `to_string()`.
#![deny(warnings)]

use faultrix::Error;
use std::fmt;

#[derive(Error, Debug)]
#[error("plain message")]
struct Plain;

#[derive(Error, Debug)]
#[error("escaped {{braces}} and }} alone")]
struct Escaped;

#[derive(Error, Debug)]
#[error("{} + {} = {sum}", 1, 2, sum = 1 + 2)]
struct ExplicitArgs;

#[derive(Error, Debug)]
#[error("[{:>5}] [{:<3}] [{:#x}] [{:?}]", "ab", 7, 255, "q")]
struct Specs;

// rustfmt would drop the comma this case is about.
#[rustfmt::skip]
#[derive(Error, Debug)]
#[error("trailing comma",)]
struct TrailingComma;

#[derive(Error, Debug)]
#[error("len {}", .0.len())]
struct FieldInArgs(Vec<u8>);

#[derive(Error, Debug)]
#[error("{} at {}:{}", .file, .line, .col)]
struct NamedFieldsInArgs {
    file: &'static str,
    line: u32,
    col: u32,
}

#[derive(Error, Debug)]
enum Kinds {
    #[error("unit variant")]
    Unit,
    #[error("tuple {}", .0)]
    Tuple(u8),
    #[error("struct {}", .name)]
    Struct { name: String },
    #[error("{}", "only an argument")]
    OnlyArg,
}

// `fmt = path` functions take every field by reference, small `Copy` ones
// too: that is how the derive calls them.
#[allow(clippy::trivially_copy_pass_by_ref)]
fn show_code(code: &u16, f: &mut fmt::Formatter) -> fmt::Result {
    write!(f, "code {code:03}")
}

mod render {
    #[allow(clippy::trivially_copy_pass_by_ref)]
    pub fn pair(a: &u8, b: &String, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        write!(f, "{a}/{b}")
    }
}

#[derive(Error, Debug)]
enum WithFmt {
    #[error(fmt = show_code)]
    Code(u16),
    #[error(fmt = render::pair)]
    Pair { a: u8, b: String },
    #[error(fmt = Self::describe)]
    Described,
    #[error("message beside fmt variants")]
    Message,
}

impl WithFmt {
    fn describe(f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("described by an associated function")
    }
}

#[derive(Error, Debug)]
#[error("inner says hi")]
struct Inner;

#[derive(Error, Debug)]
#[error(transparent)]
struct TransparentStruct(Inner);

#[derive(Error, Debug)]
enum TransparentVariant {
    #[error(transparent)]
    Forward(Inner),
    #[error("own")]
    Own,
}

// A message on the enum serves every variant without its own.
#[derive(Error, Debug)]
#[error("shared message")]
enum Shared {
    A,
    B(u8),
    #[error("own message")]
    C,
}

#[derive(Error, Debug)]
#[allow(dead_code)]
enum r#Type {
    #[error("raw variant")]
    r#Loop { r#type: u8 },
}

// A message whose placeholders are rewritten keeps the text-direction
// controls the user wrote escaped; unescaped in the rewritten literal they
// would be denied by rustc's lint.
#[derive(Error, Debug)]
#[error("file \u{2068}{0}\u{2069} not found \u{202e}")]
struct BidiTuple(&'static str);

#[derive(Error, Debug)]
#[error("file \u{2068}{name}\u{2069}")]
struct BidiNamed {
    name: String,
}

// Placeholders name fields by the language's identifier rules, so a
// non-ASCII name is one name, not an ASCII prefix and a format spec.
#[derive(Error, Debug)]
#[error("size {größe}, {ä:?}")]
struct NonAscii {
    #[allow(dead_code)]
    gr: u8,
    größe: u8,
    ä: char,
}

// Field names that are not snake case (allowed on the type) make bindings
// of the same shape; under `deny(warnings)` they must not warn.
#[derive(Error, Debug)]
#[allow(non_snake_case)]
#[error("{URL} {_hidden}")]
struct NotSnakeCase {
    URL: &'static str,
    _hidden: u8,
}

#[derive(Error, Debug)]
#[allow(non_snake_case)]
enum NotSnakeCaseVariants {
    #[error("{URL} {_hidden}")]
    V { URL: &'static str, _hidden: u8 },
}

#[test]
fn message_forms() {
    let cases: &[(&dyn std::error::Error, &str)] = &[
        (&Plain, "plain message"),
        (&Escaped, "escaped {braces} and } alone"),
        (&ExplicitArgs, "1 + 2 = 3"),
        (&Specs, "[   ab] [7  ] [0xff] [\"q\"]"),
        (&TrailingComma, "trailing comma"),
        (&FieldInArgs(vec![1, 2, 3]), "len 3"),
        (&NamedFieldsInArgs { file: "a.rs", line: 3, col: 9 }, "a.rs at 3:9"),
        (&Kinds::Unit, "unit variant"),
        (&Kinds::Tuple(7), "tuple 7"),
        (&Kinds::Struct { name: "n".into() }, "struct n"),
        (&Kinds::OnlyArg, "only an argument"),
        (&WithFmt::Code(7), "code 007"),
        (&WithFmt::Pair { a: 1, b: "two".into() }, "1/two"),
        (&WithFmt::Described, "described by an associated function"),
        (&WithFmt::Message, "message beside fmt variants"),
        (&TransparentStruct(Inner), "inner says hi"),
        (&TransparentVariant::Forward(Inner), "inner says hi"),
        (&TransparentVariant::Own, "own"),
        (&Shared::A, "shared message"),
        (&Shared::B(1), "shared message"),
        (&Shared::C, "own message"),
        (&r#Type::r#Loop { r#type: 1 }, "raw variant"),
        (&BidiTuple("a.rs"), "file \u{2068}a.rs\u{2069} not found \u{202e}"),
        (&BidiNamed { name: "a.rs".into() }, "file \u{2068}a.rs\u{2069}"),
        (&NonAscii { gr: 1, größe: 2, ä: 'x' }, "size 2, 'x'"),
        (&NotSnakeCase { URL: "u", _hidden: 1 }, "u 1"),
        (&NotSnakeCaseVariants::V { URL: "v", _hidden: 2 }, "v 2"),
    ];
    for (error, expected) in cases {
        assert_eq!(error.to_string(), *expected);
    }
}
