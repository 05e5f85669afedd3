//! Compile-fail cases: every `tests/ui/<case>.rs` must fail to compile with
//! exactly the diagnostics in `tests/ui/<case>.stderr`.
//!
//! All cases are binaries of one scratch cargo project that depends on
//! `faultrix` by path; one `cargo build --keep-going` compiles them all and
//! the project's target folder is kept between runs, so only changed cases
//! and changed crates are rebuilt. Paths in the output are normalised:
//! `$DIR` is the cases folder, `$RUST` the standard library's sources.
//!
//! `FAULTRIX_BLESS=1 cargo test --test ui` rewrites the expectations.

use std::collections::BTreeMap;
use std::env;
use std::fmt::Write as _;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

#[test]
fn ui() {
    let crate_dir = PathBuf::from(env!("CARGO_MANIFEST_DIR"));
    let cases_dir = crate_dir.join("tests/ui");
    let cases = collect_cases(&cases_dir);
    assert!(!cases.is_empty(), "no cases in {}", cases_dir.display());

    let project = PathBuf::from(env!("CARGO_TARGET_TMPDIR")).join("ui");
    write_project(&project, &crate_dir, &cases);
    let messages = build(&project);

    let bless = env::var_os("FAULTRIX_BLESS").is_some_and(|v| v != "0");
    let mut failures = Vec::new();
    for (name, source) in &cases {
        let diagnostics = messages.get(name).map(Vec::as_slice).unwrap_or_default();
        let actual =
            normalise(&diagnostics.iter().map(|d| d.rendered.as_str()).collect::<String>(), &crate_dir);
        let expected_path = source.with_extension("stderr");
        if !diagnostics.iter().any(|d| d.level == "error") {
            failures.push(format!("{name}: compiled without errors, expected a compile failure\n{actual}"));
            continue;
        }
        if bless {
            fs::write(&expected_path, &actual).expect("write .stderr");
            continue;
        }
        match fs::read_to_string(&expected_path) {
            Ok(expected) if expected.trim_end() == actual.trim_end() => {}
            Ok(expected) => failures.push(format!(
                "{name}: output differs from {}\n--- expected\n{expected}\n--- actual\n{actual}",
                expected_path.display()
            )),
            Err(_) => failures.push(format!(
                "{name}: no {} (run with FAULTRIX_BLESS=1 to create it)\n--- actual\n{actual}",
                expected_path.display()
            )),
        }
    }
    assert!(
        failures.is_empty(),
        "{} of {} UI cases failed:\n\n{}",
        failures.len(),
        cases.len(),
        failures.join("\n\n")
    );
}

/// Case name (file stem) to source path, sorted.
fn collect_cases(dir: &Path) -> BTreeMap<String, PathBuf> {
    let mut cases = BTreeMap::new();
    for entry in fs::read_dir(dir).expect("read the cases folder").flatten() {
        let path = entry.path();
        if path.extension().is_some_and(|e| e == "rs") {
            let name = path.file_stem().unwrap().to_string_lossy().into_owned();
            cases.insert(name, path);
        }
    }
    cases
}

/// Lays out the scratch project: one binary per case under `src/bin`.
/// Files are rewritten only when their content changed, so cargo's
/// timestamp-based freshness keeps unchanged cases compiled.
fn write_project(project: &Path, crate_dir: &Path, cases: &BTreeMap<String, PathBuf>) {
    let bin_dir = project.join("src/bin");
    fs::create_dir_all(&bin_dir).expect("create the scratch project");
    let manifest = format!(
        "[package]\nname = \"faultrix-ui\"\nversion = \"0.0.0\"\nedition = \"2021\"\npublish = false\n\n\
         [dependencies]\nfaultrix = {{ path = {:?} }}\n\n[workspace]\n",
        crate_dir.to_string_lossy()
    );
    // A case whose first line is `//@ edition: <year>` is compiled in that
    // edition.
    let mut manifest = manifest;
    for (name, source) in cases {
        let text = fs::read_to_string(source).expect("read a case");
        if let Some(edition) = text.lines().next().and_then(|l| l.strip_prefix("//@ edition: ")) {
            let _ = write!(
                manifest,
                "\n[[bin]]\nname = {name:?}\npath = \"src/bin/{name}.rs\"\nedition = {:?}\n",
                edition.trim()
            );
        }
    }
    write_if_changed(&project.join("Cargo.toml"), &manifest);
    for entry in fs::read_dir(&bin_dir).expect("read src/bin").flatten() {
        let stem = entry.path().file_stem().map(|s| s.to_string_lossy().into_owned());
        if !stem.is_some_and(|s| cases.contains_key(&s)) {
            let _ = fs::remove_file(entry.path());
        }
    }
    for (name, source) in cases {
        let text = fs::read_to_string(source).expect("read a case");
        write_if_changed(&bin_dir.join(format!("{name}.rs")), &text);
    }
}

fn write_if_changed(path: &Path, text: &str) {
    if fs::read_to_string(path).ok().as_deref() != Some(text) {
        fs::write(path, text).expect("write the scratch project");
    }
}

struct Diagnostic {
    level: String,
    rendered: String,
}

/// Builds every case and returns the compiler's rendered diagnostics per
/// binary, in the order rustc emitted them.
fn build(project: &Path) -> BTreeMap<String, Vec<Diagnostic>> {
    let cargo = env::var_os("CARGO").unwrap_or_else(|| "cargo".into());
    let output = Command::new(cargo)
        .current_dir(project)
        .args(["build", "--bins", "--keep-going", "--message-format=json", "--quiet"])
        .arg("--target-dir")
        .arg(project.join("target"))
        // The outer cargo's settings for this test run are not the scratch
        // project's.
        .env_remove("CARGO_TARGET_DIR")
        .env_remove("CARGO_BUILD_TARGET_DIR")
        .output()
        .expect("run cargo");
    let stdout = String::from_utf8_lossy(&output.stdout);
    let mut messages: BTreeMap<String, Vec<Diagnostic>> = BTreeMap::new();
    for line in stdout.lines() {
        let Some(msg) = Json::parse(line) else { continue };
        if msg.get("reason").and_then(Json::as_str) != Some("compiler-message") {
            continue;
        }
        let target = msg.get("target").and_then(|t| t.get("name")).and_then(Json::as_str);
        let package = msg.get("package_id").and_then(Json::as_str).unwrap_or_default();
        let Some(target) = target else { continue };
        // Only the scratch package's binaries are cases; warnings of
        // dependencies are not theirs.
        if !package.contains("faultrix-ui") {
            continue;
        }
        let Some(message) = msg.get("message") else { continue };
        let rendered = message.get("rendered").and_then(Json::as_str).unwrap_or_default();
        let level = message.get("level").and_then(Json::as_str).unwrap_or_default();
        messages
            .entry(target.to_string())
            .or_default()
            .push(Diagnostic { level: level.to_string(), rendered: rendered.to_string() });
    }
    assert!(
        !messages.is_empty() || output.status.success(),
        "cargo failed without compiler messages:\n{}",
        String::from_utf8_lossy(&output.stderr)
    );
    messages
}

/// Rewrites machine-specific paths so expectations hold anywhere.
fn normalise(text: &str, crate_dir: &Path) -> String {
    let crate_dir = crate_dir.to_string_lossy();
    let mut out = String::new();
    for line in text.lines() {
        let mut line = line.replace("src/bin/", "$DIR/").replace(crate_dir.as_ref(), "$FAULTRIX");
        // Standard library paths (`/rustc/<hash>/library/...` or a rustup
        // toolchain's `.../lib/rustlib/src/rust/library/...`).
        if let Some(at) = line.find("/library/") {
            if let Some(start) = line[..at].rfind(' ') {
                line.replace_range(start + 1..at + "/library".len(), "$RUST");
            }
        }
        out.push_str(line.trim_end());
        out.push('\n');
    }
    out
}

/// Just enough JSON for cargo's messages.
enum Json {
    Null,
    Bool,
    Number,
    Str(String),
    Array,
    Object(Vec<(String, Json)>),
}

impl Json {
    fn parse(text: &str) -> Option<Json> {
        let mut p = Parser { s: text.as_bytes(), i: 0 };
        let v = p.value()?;
        p.ws();
        (p.i == p.s.len()).then_some(v)
    }

    fn get(&self, key: &str) -> Option<&Json> {
        match self {
            Json::Object(fields) => fields.iter().find(|(k, _)| k == key).map(|(_, v)| v),
            _ => None,
        }
    }

    fn as_str(&self) -> Option<&str> {
        match self {
            Json::Str(s) => Some(s),
            _ => None,
        }
    }
}

struct Parser<'a> {
    s: &'a [u8],
    i: usize,
}

impl Parser<'_> {
    fn ws(&mut self) {
        while self.i < self.s.len() && self.s[self.i].is_ascii_whitespace() {
            self.i += 1;
        }
    }

    fn eat(&mut self, c: u8) -> bool {
        self.ws();
        if self.s.get(self.i) == Some(&c) {
            self.i += 1;
            true
        } else {
            false
        }
    }

    fn value(&mut self) -> Option<Json> {
        self.ws();
        match *self.s.get(self.i)? {
            b'{' => {
                self.i += 1;
                let mut fields = Vec::new();
                if self.eat(b'}') {
                    return Some(Json::Object(fields));
                }
                loop {
                    self.ws();
                    let key = self.string()?;
                    if !self.eat(b':') {
                        return None;
                    }
                    fields.push((key, self.value()?));
                    if self.eat(b'}') {
                        return Some(Json::Object(fields));
                    }
                    if !self.eat(b',') {
                        return None;
                    }
                }
            }
            b'[' => {
                self.i += 1;
                if self.eat(b']') {
                    return Some(Json::Array);
                }
                loop {
                    self.value()?;
                    if self.eat(b']') {
                        return Some(Json::Array);
                    }
                    if !self.eat(b',') {
                        return None;
                    }
                }
            }
            b'"' => self.string().map(Json::Str),
            b't' | b'f' | b'n' => {
                let word = [&b"true"[..], b"false", b"null"]
                    .into_iter()
                    .find(|w| self.s[self.i..].starts_with(w))?;
                self.i += word.len();
                Some(if word == b"null" { Json::Null } else { Json::Bool })
            }
            _ => {
                let start = self.i;
                while self.i < self.s.len()
                    && matches!(self.s[self.i], b'-' | b'+' | b'.' | b'e' | b'E' | b'0'..=b'9')
                {
                    self.i += 1;
                }
                (self.i > start).then_some(Json::Number)
            }
        }
    }

    fn string(&mut self) -> Option<String> {
        if self.s.get(self.i) != Some(&b'"') {
            return None;
        }
        self.i += 1;
        let mut out = Vec::new();
        loop {
            let c = *self.s.get(self.i)?;
            self.i += 1;
            match c {
                b'"' => return String::from_utf8(out).ok(),
                b'\\' => {
                    let e = *self.s.get(self.i)?;
                    self.i += 1;
                    match e {
                        b'n' => out.push(b'\n'),
                        b't' => out.push(b'\t'),
                        b'r' => out.push(b'\r'),
                        b'b' => out.push(8),
                        b'f' => out.push(12),
                        b'u' => {
                            let mut cp = self.hex4()?;
                            if (0xD800..0xDC00).contains(&cp) && self.s[self.i..].starts_with(b"\\u") {
                                self.i += 2;
                                let low = self.hex4()?;
                                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                            }
                            let ch = char::from_u32(cp)?;
                            out.extend_from_slice(ch.encode_utf8(&mut [0; 4]).as_bytes());
                        }
                        other => out.push(other),
                    }
                }
                _ => out.push(c),
            }
        }
    }

    fn hex4(&mut self) -> Option<u32> {
        let digits = std::str::from_utf8(self.s.get(self.i..self.i + 4)?).ok()?;
        self.i += 4;
        u32::from_str_radix(digits, 16).ok()
    }
}
