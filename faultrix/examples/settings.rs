//! Loads `key = value` settings and reports each problem with the chain of
//! errors behind it.
//!
//!     cargo run -p faultrix --example settings [FILE]
//!
//! Without a file it checks a built-in sample that contains one mistake of
//! each kind.

use std::collections::BTreeMap;
use std::num::ParseIntError;
use std::path::PathBuf;

use faultrix::{Error, Report};

#[derive(Error, Debug)]
pub enum SettingsError {
    #[error("cannot read {path}")]
    Read { path: PathBuf, source: std::io::Error },

    #[error("line {line}: expected `key = value`, found {text:?}")]
    Syntax { line: usize, text: String },

    #[error("line {line}: `{key}` is set twice")]
    Duplicate { line: usize, key: String },

    #[error("line {line}: bad value for `{key}`")]
    Value {
        line: usize,
        key: String,
        #[source]
        cause: ValueError,
    },
}

#[derive(Error, Debug)]
pub enum ValueError {
    #[error("not a number")]
    Number(#[from] ParseIntError),

    #[error("{value} is outside {min}..={max}")]
    Range { value: i64, min: i64, max: i64 },
}

const SAMPLE: &str = "\
# sample settings
port = 8080
workers = 0x10
name
timeout = 90000
port = 9090
";

/// Keys with a numeric range; any other key takes text.
const RANGES: &[(&str, i64, i64)] = &[("port", 1, 65535), ("workers", 1, 256), ("timeout", 1, 60000)];

fn check_value(key: &str, value: &str) -> Result<(), ValueError> {
    if let Some(&(_, min, max)) = RANGES.iter().find(|(k, _, _)| *k == key) {
        let value: i64 = value.parse()?;
        if value < min || value > max {
            return Err(ValueError::Range { value, min, max });
        }
    }
    Ok(())
}

fn load(text: &str) -> (BTreeMap<String, String>, Vec<SettingsError>) {
    let mut settings = BTreeMap::new();
    let mut errors = Vec::new();
    for (index, raw) in text.lines().enumerate() {
        let line = index + 1;
        let content = raw.trim();
        if content.is_empty() || content.starts_with('#') {
            continue;
        }
        let Some((key, value)) = content.split_once('=') else {
            errors.push(SettingsError::Syntax { line, text: content.to_string() });
            continue;
        };
        let (key, value) = (key.trim().to_string(), value.trim().to_string());
        if settings.contains_key(&key) {
            errors.push(SettingsError::Duplicate { line, key });
            continue;
        }
        match check_value(&key, &value) {
            Ok(()) => {
                settings.insert(key, value);
            }
            Err(cause) => errors.push(SettingsError::Value { line, key, cause }),
        }
    }
    (settings, errors)
}

/// Returning a `Report` from `main` prints the error and its causes when
/// the file cannot be read.
fn main() -> Result<(), Report<SettingsError>> {
    let (text, origin) = match std::env::args_os().nth(1).map(PathBuf::from) {
        Some(path) => match std::fs::read_to_string(&path) {
            Ok(text) => (text, path.display().to_string()),
            Err(source) => return Err(SettingsError::Read { path, source }.into()),
        },
        None => (SAMPLE.to_string(), "built-in sample".to_string()),
    };
    let (settings, errors) = load(&text);
    println!("{origin}: {} setting(s) accepted, {} problem(s)", settings.len(), errors.len());
    for (key, value) in &settings {
        println!("  {key} = {value}");
    }
    for error in errors {
        // One line per problem: the message and its causes joined by ": ".
        println!("error: {}", Report::new(error));
    }
    Ok(())
}
