//! The engine sends trees that sit at the call site as source text, which
//! the bridge parses with one `TokenStream::from_str`; every other token is
//! built one by one. The compiler must see the same tokens either way. A
//! scratch proc-macro checks that inside rustc: for code written as the
//! templates write it, it builds each tree as the bridge builds a record
//! (`Ident::new`, `Punct::new` with its spacing, `Group::new`, all at the
//! call site) and parses the text the engine writes for the same trees (a
//! space after every token and delimiter but a joint punct), then compares
//! kinds, text, spacing, every span and the printed stream.

use std::env;
use std::fs;
use std::path::PathBuf;
use std::process::Command;

const PROBE: &str = r#"
extern crate proc_macro;
use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

/// The trees as the bridge builds records.
fn records(input: TokenStream) -> TokenStream {
    input
        .into_iter()
        .map(|tree| match tree {
            TokenTree::Ident(ident) => {
                let text = ident.to_string();
                TokenTree::Ident(match text.strip_prefix("r#") {
                    Some(raw) => Ident::new_raw(raw, Span::call_site()),
                    None => Ident::new(&text, Span::call_site()),
                })
            }
            TokenTree::Punct(punct) => {
                let mut out = Punct::new(punct.as_char(), punct.spacing());
                out.set_span(Span::call_site());
                TokenTree::Punct(out)
            }
            TokenTree::Literal(literal) => {
                let mut out: Literal = literal.to_string().parse().unwrap();
                out.set_span(Span::call_site());
                TokenTree::Literal(out)
            }
            TokenTree::Group(group) => {
                let mut out = Group::new(group.delimiter(), records(group.stream()));
                out.set_span(Span::call_site());
                TokenTree::Group(out)
            }
        })
        .collect()
}

/// The text the engine writes for the trees.
fn text(input: TokenStream, out: &mut String) {
    for tree in input {
        match tree {
            TokenTree::Group(group) => {
                let (open, close) = match group.delimiter() {
                    Delimiter::Parenthesis => ("( ", ") "),
                    Delimiter::Brace => ("{ ", "} "),
                    Delimiter::Bracket => ("[ ", "] "),
                    Delimiter::None => panic!("an invisible group has no text"),
                };
                out.push_str(open);
                text(group.stream(), out);
                out.push_str(close);
            }
            TokenTree::Punct(punct) => {
                out.push(punct.as_char());
                if punct.spacing() == Spacing::Alone {
                    out.push(' ');
                }
            }
            other => {
                out.push_str(&other.to_string());
                out.push(' ');
            }
        }
    }
}

/// Every difference between two streams, one line each.
fn compare(a: TokenStream, b: TokenStream, path: &str, out: &mut Vec<String>, count: &mut usize) {
    let (a, b): (Vec<TokenTree>, Vec<TokenTree>) = (a.into_iter().collect(), b.into_iter().collect());
    if a.len() != b.len() {
        out.push(format!("{path}: {} trees against {}", a.len(), b.len()));
        return;
    }
    for (i, (x, y)) in a.into_iter().zip(b).enumerate() {
        *count += 1;
        let at = format!("{path}/{i} `{x}`");
        if format!("{:?}", x.span()) != format!("{:?}", y.span()) {
            out.push(format!("{at}: span {:?} against {:?}", x.span(), y.span()));
        }
        match (x, y) {
            (TokenTree::Ident(x), TokenTree::Ident(y)) if x.to_string() == y.to_string() => {}
            (TokenTree::Literal(x), TokenTree::Literal(y)) if x.to_string() == y.to_string() => {}
            (TokenTree::Punct(x), TokenTree::Punct(y)) => {
                if x.as_char() != y.as_char() || x.spacing() != y.spacing() {
                    out.push(format!("{at}: `{x}` {:?} against `{y}` {:?}", x.spacing(), y.spacing()));
                }
            }
            (TokenTree::Group(x), TokenTree::Group(y)) => {
                if x.delimiter() != y.delimiter() {
                    out.push(format!("{at}: delimiter {:?} against {:?}", x.delimiter(), y.delimiter()));
                }
                for (which, p, q) in [("open", x.span_open(), y.span_open()), ("close", x.span_close(), y.span_close())] {
                    if format!("{p:?}") != format!("{q:?}") {
                        out.push(format!("{at}: {which} span {p:?} against {q:?}"));
                    }
                }
                compare(x.stream(), y.stream(), &at, out, count);
            }
            (x, y) => out.push(format!("{at}: `{x}` against `{y}`")),
        }
    }
}

/// Expands to the number of trees compared, or to the differences as a
/// compile error.
#[proc_macro]
pub fn same_either_way(input: TokenStream) -> TokenStream {
    let built = records(input.clone());
    let mut source = String::new();
    text(input, &mut source);
    let parsed: TokenStream = source.parse().unwrap();
    let mut differences = Vec::new();
    if built.to_string() != parsed.to_string() {
        differences.push(format!("printed:\n{built}\nagainst\n{parsed}"));
    }
    let mut count = 0;
    compare(built, parsed, "", &mut differences, &mut count);
    if differences.is_empty() {
        format!("{count}").parse().unwrap()
    } else {
        format!("compile_error!({:?})", differences.join("\n")).parse().unwrap()
    }
}
"#;

/// Code as the templates write it: paths, attributes, lifetimes, joint
/// operators, every literal kind, raw identifiers, empty and nested groups.
const CODE: &str = r##"
#[allow(unused_qualifications)]
#[automatically_derived]
impl<'a, T: ::core::fmt::Debug + 'static> ::faultrix::__private21::Error for E<'a, T>
where
    Self: ::core::fmt::Debug + ::core::fmt::Display,
{
    fn source(&self) -> ::core::option::Option<&(dyn ::faultrix::__private21::Error + 'static)> {
        use ::faultrix::__private21::AsDynError as _;
        #[allow(deprecated)]
        match self {
            E::A { 0: source, .. } => ::core::option::Option::Some(source.as_dyn_error()),
            E::B { .. } | E::C {} => ::core::option::Option::None,
        }
    }
}
fn f<'_x>(__formatter: &mut ::core::fmt::Formatter<'_>) -> ::core::fmt::Result {
    let r#type = [1u8, 0x1f, 1.5e3 as u8, b'x', 'c' as u8];
    x >>= 1; y ..= z; a && !b || c != d; p -> q => r :: s;
    ::core::write!(__formatter, "{} {:?}", "a\"b", b"x\n", r"raw", r#"raw"#, c"c")
}
"##;

#[test]
fn call_site_text_parses_to_the_tokens_records_build() {
    let project = PathBuf::from(env!("CARGO_TARGET_TMPDIR")).join("text_records");
    let probe = project.join("probe");
    fs::create_dir_all(&probe).unwrap();
    fs::create_dir_all(project.join("src")).unwrap();
    fs::write(
        probe.join("Cargo.toml"),
        "[package]\nname = \"probe\"\nversion = \"0.0.0\"\nedition = \"2021\"\n[lib]\nproc-macro = true\npath = \"lib.rs\"\n",
    )
    .unwrap();
    fs::write(probe.join("lib.rs"), PROBE).unwrap();
    fs::write(
        project.join("Cargo.toml"),
        "[package]\nname = \"text_records\"\nversion = \"0.0.0\"\nedition = \"2021\"\n[workspace]\n\
         [dependencies]\nprobe = { path = \"probe\" }\n",
    )
    .unwrap();
    fs::write(
        project.join("src/main.rs"),
        format!("const COMPARED: usize = probe::same_either_way!({CODE});\nfn main() {{ println!(\"{{COMPARED}}\"); }}\n"),
    )
    .unwrap();
    let output = Command::new(env::var("CARGO").unwrap_or_else(|_| String::from("cargo")))
        .args(["run", "--quiet"])
        .current_dir(&project)
        .env("CARGO_TARGET_DIR", project.join("target"))
        .output()
        .expect("run cargo");
    let stderr = String::from_utf8_lossy(&output.stderr);
    assert!(output.status.success(), "the two forms differ:\n{stderr}");
    let compared: usize = String::from_utf8_lossy(&output.stdout).trim().parse().unwrap();
    assert!(compared > 250, "only {compared} trees compared");
}
