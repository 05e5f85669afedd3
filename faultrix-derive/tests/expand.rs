//! Tests of the `faultrix-expand` tool.
//!
//! Golden files: every `tests/expand/<case>.rs` is expanded with
//! `--no-format` and its output compared with `<case>.stdout` and
//! `<case>.stderr`; `FAULTRIX_BLESS=1` rewrites them.
//!
//! Equality with the compiler: the tool's expansion of every item in the
//! runtime crate's integration tests must be, token for token, what the
//! compiler receives from the derive. Both go through rustc's
//! `-Zunpretty=expanded` (under `RUSTC_BOOTSTRAP=1`), once with the real
//! derive and once with a stand-in derive that returns the tool's text for
//! each item, so the comparison sees exactly the derive's output, expanded
//! the same way.

use std::collections::BTreeMap;
use std::env;
use std::fmt::Write as _;
use std::fs;
use std::io::Write;
use std::path::{Path, PathBuf};
use std::process::{Command, Output, Stdio};

const TOOL: &str = env!("CARGO_BIN_EXE_faultrix-expand");
const SUBCOMMAND: &str = env!("CARGO_BIN_EXE_cargo-faultrix-expand");

fn tests_dir() -> PathBuf {
    PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("tests")
}

fn run_tool(args: &[&str], stdin: Option<&str>, dir: &Path) -> Output {
    let mut child = Command::new(TOOL)
        .args(args)
        .current_dir(dir)
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .stderr(Stdio::piped())
        .spawn()
        .expect("start faultrix-expand");
    let mut pipe = child.stdin.take().unwrap();
    pipe.write_all(stdin.unwrap_or("").as_bytes()).unwrap();
    drop(pipe);
    child.wait_with_output().expect("run faultrix-expand")
}

fn text(bytes: &[u8]) -> String {
    String::from_utf8_lossy(bytes).into_owned()
}

/// The tokens of Rust source text, comments and layout dropped:
/// identifiers, lifetimes, literals (with their suffixes) and single
/// punctuation characters, as a proc-macro token stream splits them.
// One scanning loop with an arm per kind of token, read top to bottom.
#[allow(clippy::too_many_lines)]
fn tokens(source: &str) -> Vec<String> {
    let chars: Vec<char> = source.chars().collect();
    let mut out = Vec::new();
    let mut i = 0;
    let word = |c: char| c.is_alphanumeric() || c == '_';
    while i < chars.len() {
        let c = chars[i];
        let start = i;
        if c.is_whitespace() {
            i += 1;
            continue;
        }
        if c == '/' && chars.get(i + 1) == Some(&'/') {
            while i < chars.len() && chars[i] != '\n' {
                i += 1;
            }
            continue;
        }
        if c == '/' && chars.get(i + 1) == Some(&'*') {
            let mut depth = 0;
            while i < chars.len() {
                if chars[i] == '/' && chars.get(i + 1) == Some(&'*') {
                    depth += 1;
                    i += 2;
                } else if chars[i] == '*' && chars.get(i + 1) == Some(&'/') {
                    depth -= 1;
                    i += 2;
                    if depth == 0 {
                        break;
                    }
                } else {
                    i += 1;
                }
            }
            continue;
        }
        // Raw strings: r"..", r#".."#, br#".."#.
        let raw_at = if c == 'r' {
            Some(i + 1)
        } else if c == 'b' && chars.get(i + 1) == Some(&'r') {
            Some(i + 2)
        } else {
            None
        };
        if let Some(mut j) = raw_at {
            let mut hashes = 0;
            while chars.get(j) == Some(&'#') {
                hashes += 1;
                j += 1;
            }
            if chars.get(j) == Some(&'"') {
                j += 1;
                loop {
                    if j >= chars.len() {
                        break;
                    }
                    if chars[j] == '"' && (0..hashes).all(|k| chars.get(j + 1 + k) == Some(&'#')) {
                        j += 1 + hashes;
                        break;
                    }
                    j += 1;
                }
                while j < chars.len() && word(chars[j]) {
                    j += 1;
                }
                out.push(chars[start..j].iter().collect());
                i = j;
                continue;
            }
        }
        if c == '"' || ((c == 'b' || c == 'c') && chars.get(i + 1) == Some(&'"')) {
            i += if c == '"' { 1 } else { 2 };
            while i < chars.len() && chars[i] != '"' {
                i += if chars[i] == '\\' { 2 } else { 1 };
            }
            i += 1;
            while i < chars.len() && word(chars[i]) {
                i += 1;
            }
            out.push(chars[start..i.min(chars.len())].iter().collect());
            continue;
        }
        // `b'x'`: the prefix belongs to the character literal.
        let c = if c == 'b' && chars.get(i + 1) == Some(&'\'') {
            i += 1;
            '\''
        } else {
            c
        };
        if c == '\'' {
            // A character literal closes within a few characters; a
            // lifetime is `'` followed by a word and no closing quote.
            let close = if chars.get(i + 1) == Some(&'\\') {
                (i + 3..chars.len().min(i + 12)).find(|&j| chars[j] == '\'')
            } else if chars.get(i + 2) == Some(&'\'') {
                Some(i + 2)
            } else {
                None
            };
            if let Some(j) = close {
                out.push(chars[start..=j].iter().collect());
                i = j + 1;
            } else {
                out.push(chars[start..=i].iter().collect());
                i += 1;
            }
            continue;
        }
        if word(c) {
            while i < chars.len() && word(chars[i]) {
                i += 1;
            }
            // `r#name` is one identifier.
            if i - start == 1
                && c == 'r'
                && chars.get(i) == Some(&'#')
                && chars.get(i + 1).is_some_and(|&n| word(n))
            {
                i += 1;
                while i < chars.len() && word(chars[i]) {
                    i += 1;
                }
            }
            // A float literal: digits, a point, digits.
            if c.is_ascii_digit()
                && chars.get(i) == Some(&'.')
                && chars.get(i + 1).is_some_and(char::is_ascii_digit)
            {
                i += 1;
                while i < chars.len() && word(chars[i]) {
                    i += 1;
                }
            }
            out.push(chars[start..i].iter().collect());
            continue;
        }
        out.push(c.to_string());
        i += 1;
    }
    out
}

#[test]
fn tokenizer_splits_as_a_token_stream_does() {
    assert_eq!(
        tokens("a::b<'x>(r#type, \"s\\\"t\", 'c', b'\\n', r#\"raw\"#, 1.5f32, 7u8) // c\n/* d /* e */ */ &&"),
        [
            "a",
            ":",
            ":",
            "b",
            "<",
            "'",
            "x",
            ">",
            "(",
            "r#type",
            ",",
            "\"s\\\"t\"",
            ",",
            "'c'",
            ",",
            "b'\\n'",
            ",",
            "r#\"raw\"#",
            ",",
            "1.5f32",
            ",",
            "7u8",
            ")",
            "&",
            "&"
        ]
    );
}

/// Golden cases: name and the exit status the tool must give.
const CASES: &[(&str, i32)] = &[("multi", 0), ("none", 0), ("misuse", 1), ("nolex", 1)];

#[test]
fn golden_files() {
    let dir = tests_dir();
    let bless = env::var_os("FAULTRIX_BLESS").is_some_and(|v| v != "0");
    let mut failures = Vec::new();
    for &(case, status) in CASES {
        let file = format!("expand/{case}.rs");
        let output = run_tool(&["--no-format", &file], None, &dir);
        if output.status.code() != Some(status) {
            failures.push(format!("{case}: exit status {:?}, expected {status}", output.status.code()));
        }
        for (ext, actual) in [("stdout", text(&output.stdout)), ("stderr", text(&output.stderr))] {
            let path = dir.join(format!("expand/{case}.{ext}"));
            if bless {
                fs::write(&path, &actual).unwrap();
                continue;
            }
            let expected = fs::read_to_string(&path).unwrap_or_default();
            if expected != actual {
                failures
                    .push(format!("{case}.{ext} differs\n--- expected\n{expected}\n--- actual\n{actual}"));
            }
        }
    }
    assert!(failures.is_empty(), "{}", failures.join("\n\n"));
}

#[test]
fn golden_files_have_the_expected_shape() {
    // What the goldens must show, whatever the templates generate: every
    // derive item of the multi-item file (and nothing else) with its
    // impls, and the rendered diagnostics.
    let dir = tests_dir();
    let multi = text(&run_tool(&["--no-format", "expand/multi.rs"], None, &dir).stdout);
    let headers: Vec<&str> = multi.lines().filter(|l| l.starts_with("// #[derive(Error)] on")).collect();
    assert_eq!(
        headers,
        [
            "// #[derive(Error)] on `LoadError` generates:",
            "// #[derive(Error)] on `Refused` generates:",
            "// #[derive(Error)] on `Limit` generates:"
        ]
    );
    assert!(multi.starts_with("// expand/multi.rs:11:10\n#[derive(Error, Debug)]\npub enum LoadError {"));
    assert!(multi.contains("impl ::core::convert::From<std::num::ParseIntError> for LoadError"));
    assert!(multi.contains("impl<'a> ::core::fmt::Display for Refused<'a>"));
    assert!(!multi.contains("Settings") && !multi.contains("Hidden"));

    let misuse = run_tool(&["--no-format", "expand/misuse.rs"], None, &dir);
    let stderr = text(&misuse.stderr);
    assert!(stderr.starts_with(
        "error: missing #[error(\"...\")] display attribute\n --> expand/misuse.rs:7:5\n  |\n\
         7 | /     /// Documented, but without a message.\n8 | |     Second { code: u8 },\n  | |_______________________^\n"
    ));
    assert_eq!(stderr.matches("\nerror: ").count() + 1, 2, "{stderr}");
    // The item that is fine still expands, and so does the fallback of the
    // others, with the compile errors the compiler would get.
    let stdout = text(&misuse.stdout);
    assert!(stdout.contains("impl ::core::fmt::Display for Fine"));
    assert_eq!(stdout.matches("compile_error!").count(), 2);

    let nolex = run_tool(&["expand/nolex.rs"], None, &dir);
    assert!(nolex.stdout.is_empty());
    assert_eq!(
        text(&nolex.stderr),
        "error: unterminated double quote string\n --> expand/nolex.rs:4:9\n  |\n4 | #[error(\"unterminated)]\n  |         ^\n\n"
    );
}

#[test]
fn standard_input_options_and_formatting() {
    let dir = tests_dir();
    let source = "#[derive(faultrix::Error, Debug)]\n#[error(\"x {0}\")]\nstruct X(#[backtrace] std::backtrace::Backtrace, u8);\n";
    let plain = run_tool(&["--no-format"], Some(source), &dir);
    assert_eq!(plain.status.code(), Some(0));
    let plain = text(&plain.stdout);
    assert!(plain.starts_with("// <stdin>:3:8\n"), "{plain}");
    // `provide` is written as the runtime's macro, for every compiler.
    assert!(plain.contains("::faultrix::__private21::provide_method! {"), "{plain}");
    assert_eq!(text(&run_tool(&["--no-format", "-"], Some(source), &dir).stdout), plain);
    // rustfmt changes the layout and trailing commas, nothing else.
    let formatted = text(&run_tool(&[], Some(source), &dir).stdout);
    let no_commas = |text: &str| tokens(text).into_iter().filter(|t| t != ",").collect::<Vec<_>>();
    assert_eq!(no_commas(&formatted), no_commas(&plain));

    let help = run_tool(&["--help"], None, &dir);
    assert_eq!(help.status.code(), Some(0));
    assert!(text(&help.stdout).contains("Usage: faultrix-expand [OPTIONS] [FILE...]"));
    let bad = run_tool(&["--frobnicate"], None, &dir);
    assert_eq!(bad.status.code(), Some(2));
    let missing = run_tool(&["no/such/file.rs"], None, &dir);
    assert_eq!(missing.status.code(), Some(2));
    assert!(text(&missing.stderr).starts_with("error: cannot read no/such/file.rs: "));
}

/// `--version`, and the tool as a cargo subcommand: cargo finds
/// `cargo-faultrix-expand` on the PATH and runs it with the subcommand's
/// name first, which must not be taken for a file.
#[test]
fn version_and_cargo_subcommand() {
    let dir = tests_dir();
    let version = format!("faultrix-expand {}\n", env!("CARGO_PKG_VERSION"));
    for flag in ["--version", "-V"] {
        let out = run_tool(&[flag], None, &dir);
        assert_eq!(out.status.code(), Some(0));
        assert_eq!(text(&out.stdout), version);
    }

    let case = fs::read_dir(&dir)
        .unwrap()
        .flatten()
        .map(|e| e.path())
        .filter(|p| p.extension().is_some_and(|e| e == "rs"))
        .min()
        .expect("a golden case");
    let case = case.to_str().unwrap();
    let direct = run_tool(&["--no-format", case], None, &dir);
    let subcommand_dir = Path::new(SUBCOMMAND).parent().unwrap();
    let path = env::join_paths(
        std::iter::once(subcommand_dir.to_path_buf())
            .chain(env::split_paths(&env::var_os("PATH").unwrap_or_default())),
    )
    .unwrap();
    let cargo = env::var("CARGO").unwrap_or_else(|_| String::from("cargo"));
    for args in [&["faultrix-expand", "--no-format", case][..], &["faultrix-expand", "--version"]] {
        let through_cargo =
            Command::new(&cargo).args(args).env("PATH", &path).current_dir(&dir).output().unwrap();
        let expected = if args[1] == "--version" { version.clone() } else { text(&direct.stdout) };
        assert_eq!(text(&through_cargo.stdout), expected, "{}", text(&through_cargo.stderr));
        assert_eq!(through_cargo.status.code(), direct.status.code());
    }
}

/// The stand-in derive: returns, for the item whose name sits at
/// `file:line:column`, the expansion the tool printed for it.
const STAND_IN: &str = r#"
extern crate proc_macro;
use proc_macro::{TokenStream, TokenTree};

#[proc_macro_derive(Error, attributes(backtrace, error, faultrix, from, source))]
pub fn derive(input: TokenStream) -> TokenStream {
    let mut after_keyword = false;
    for tree in input {
        if let TokenTree::Ident(ident) = tree {
            let text = ident.to_string();
            if after_keyword {
                let span = ident.span();
                let file = std::path::Path::new(&span.file()).file_stem().unwrap().to_string_lossy().into_owned();
                let key = format!("{}/{}/{}_{}.rs", env!("FAULTRIX_EXPANSIONS"), file, span.line(), span.column());
                let text = std::fs::read_to_string(&key).unwrap_or_else(|_| panic!("no expansion at {key}"));
                return text.parse().unwrap();
            }
            after_keyword = text == "struct" || text == "enum" || text == "union";
        }
    }
    panic!("no item name");
}
"#;

/// Splits the tool's output into (line, column) of each item's name and
/// the code generated for it.
fn expansions(output: &str) -> Vec<((usize, usize), String)> {
    let mut out = Vec::new();
    let mut position = None;
    let mut code: Option<String> = None;
    for line in output.lines() {
        if let Some(rest) = line.strip_prefix("// ").filter(|_| !line.starts_with("// #[derive")) {
            if let (Some(p), Some(c)) = (position.take(), code.take()) {
                out.push((p, c));
            }
            let mut parts = rest.rsplitn(3, ':');
            let col = parts.next().and_then(|c| c.parse().ok());
            let line = parts.next().and_then(|l| l.parse().ok());
            position = line.zip(col);
        } else if line.starts_with("// #[derive(Error)] on") {
            code = Some(String::new());
        } else if let Some(code) = &mut code {
            code.push_str(line);
            code.push('\n');
        }
    }
    if let (Some(p), Some(c)) = (position, code) {
        out.push((p, c));
    }
    out
}

/// The byte offset of 1-based `line` and character `col` in `text`.
fn byte_offset(text: &str, line: usize, col: usize) -> usize {
    let start: usize = text.split_inclusive('\n').take(line - 1).map(str::len).sum();
    let rest = &text[start..];
    start + rest.char_indices().nth(col - 1).map_or(rest.len(), |(i, _)| i)
}

fn write_if_changed(path: &Path, contents: &str) {
    if fs::read_to_string(path).ok().as_deref() != Some(contents) {
        fs::create_dir_all(path.parent().unwrap()).unwrap();
        fs::write(path, contents).unwrap();
    }
}

/// `-Zunpretty=expanded` of one binary of the scratch project.
fn expanded(project: &Path, bin: &str) -> String {
    let output = Command::new(env::var("CARGO").unwrap_or_else(|_| String::from("cargo")))
        .args([
            "rustc",
            "--quiet",
            "--bin",
            bin,
            "--",
            "-Zunpretty=expanded",
            "--cfg",
            "faultrix_can_provide",
            "--cap-lints",
            "allow",
        ])
        .current_dir(project)
        .env("CARGO_TARGET_DIR", project.join("target"))
        .env("RUSTC_BOOTSTRAP", "1")
        .env("FAULTRIX_EXPANSIONS", project.join("expansions"))
        .output()
        .expect("run cargo rustc");
    assert!(output.status.success(), "expanding {bin} failed:\n{}", text(&output.stderr));
    let expanded = text(&output.stdout);
    assert!(expanded.contains("impl"), "no expansion of {bin} printed");
    expanded
}

#[test]
fn expansion_equals_what_the_compiler_receives() {
    let root = PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("..");
    let runtime = root.join("faultrix");
    // The published package holds this crate alone, without the runtime
    // crate whose tests this compares against.
    if !runtime.join("tests").is_dir() && !root.join("Cargo.toml").is_file() {
        eprintln!("not in the repository: no runtime crate at {}", runtime.display());
        return;
    }
    let mut cases = BTreeMap::new();
    for entry in fs::read_dir(runtime.join("tests")).unwrap().flatten() {
        let path = entry.path();
        let stem = path.file_stem().unwrap().to_string_lossy().into_owned();
        // The UI harness is no derive user; provide tests need the feature
        // gate that only the bootstrap run enables, and get it here too.
        if path.extension().is_some_and(|e| e == "rs") && stem != "ui" {
            cases.insert(stem, path);
        }
    }
    assert!(cases.len() >= 5, "integration tests not found");

    let project = PathBuf::from(env!("CARGO_TARGET_TMPDIR")).join("expand_equality");
    let stand_in = project.join("stand_in");
    write_if_changed(
        &stand_in.join("Cargo.toml"),
        "[package]\nname = \"stand_in\"\nversion = \"0.0.0\"\nedition = \"2021\"\n[lib]\nproc-macro = true\npath = \"lib.rs\"\n",
    );
    write_if_changed(&stand_in.join("lib.rs"), STAND_IN);
    let mut manifest = format!(
        "[package]\nname = \"expand_equality\"\nversion = \"0.0.0\"\nedition = \"2021\"\n[workspace]\n\
         [dependencies]\nfaultrix = {{ path = {:?} }}\nstand_in = {{ path = \"stand_in\" }}\n",
        runtime.display().to_string()
    );
    let mut compared = 0;
    let mut failures = Vec::new();
    for (name, path) in &cases {
        let source = fs::read_to_string(path).unwrap();
        // The stand-in reads the tool's expansions, keyed by the name's
        // position: the tool runs with the host's capabilities, as the
        // derive does in this build.
        // The scratch build runs under RUSTC_BOOTSTRAP=1, where the derive
        // emits `provide` methods.
        let output = Command::new(TOOL).args(["--no-format"]).arg(path).output().unwrap();
        let items = expansions(&text(&output.stdout));
        for ((line, col), code) in &items {
            write_if_changed(&project.join(format!("expansions/stand_{name}/{line}_{col}.rs")), code);
        }
        compared += items.len();
        // Test files become binaries: `#[test]` functions are kept out by
        // the expansion, and a `main` is added where there is none.
        let mut bin = source.clone();
        if !bin.contains("fn main") {
            bin.push_str("\nfn main() {}\n");
        }
        write_if_changed(&project.join(format!("src/bin/real_{name}.rs")), &bin);
        // Only the items the tool expanded take the stand-in; items that
        // macro_rules! bodies make keep the real derive in both builds.
        let mut stand = bin.clone();
        for ((line, col), _) in items.iter().rev() {
            let at = byte_offset(&stand, *line, *col);
            let derive = stand[..at].rfind("derive(").expect("derive attribute before the item");
            let close = derive + stand[derive..].find(')').unwrap();
            let list = &stand[derive..close];
            let word = list.match_indices("Error").map(|(i, _)| derive + i).find(|&i| {
                let before = stand[..i].chars().next_back().is_some_and(|c| c.is_alphanumeric() || c == '_');
                let after = stand[i + 5..].chars().next().is_some_and(|c| c.is_alphanumeric() || c == '_');
                !before && !after
            });
            let word = word.expect("Error in the derive list");
            // The path before the name goes too (`faultrix::Error`,
            // `common::faultrix::Error`).
            let start = stand[..word]
                .char_indices()
                .rev()
                .take_while(|&(_, c)| c.is_alphanumeric() || c == '_' || c == ':')
                .last()
                .map_or(word, |(i, _)| i);
            stand.replace_range(start..word + 5, "stand_in::Error");
        }
        write_if_changed(&project.join(format!("src/bin/stand_{name}.rs")), &stand);
        let _ = write!(manifest, "[[bin]]\nname = \"real_{name}\"\npath = \"src/bin/real_{name}.rs\"\n");
        let _ = write!(manifest, "[[bin]]\nname = \"stand_{name}\"\npath = \"src/bin/stand_{name}.rs\"\n");
    }
    write_if_changed(&project.join("Cargo.toml"), &manifest);
    assert!(compared > 50, "only {compared} items expanded");
    for name in cases.keys() {
        let real = tokens(&expanded(&project, &format!("real_{name}")));
        let stand = tokens(&expanded(&project, &format!("stand_{name}")));
        if real != stand {
            let at = real.iter().zip(&stand).position(|(a, b)| a != b).unwrap_or(real.len().min(stand.len()));
            let from = at.saturating_sub(30);
            failures.push(format!(
                "{name}: expansions differ at token {at}\n--- compiler\n{}\n--- faultrix-expand\n{}",
                real[from..(at + 30).min(real.len())].join(" "),
                stand[from..(at + 30).min(stand.len())].join(" ")
            ));
        }
    }
    assert!(failures.is_empty(), "{}", failures.join("\n\n"));
}
