#!/usr/bin/env bash
# Packages both crates as they would be published (`cargo package
# --workspace`, offline, which also verifies that each package builds from
# its own tarball), then unpacks the two tarballs into a directory registry
# and builds and tests a user crate that depends on `faultrix = "0.1"` from
# it, as a user of the published crates would. Ends with "N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
unset CARGO_TARGET_DIR RUSTC_WRAPPER RUSTFLAGS
passed=0
failed=0
result() { # status name [log]
  if [ "$1" -eq 0 ]; then
    echo "ok: $2"
    passed=$((passed + 1))
  else
    echo "FAILED: $2"
    [ -n "${3:-}" ] && tail -n 30 "$3" | sed 's/^/  /'
    failed=$((failed + 1))
  fi
}

# A target folder of its own: packaging cleans target/package. The working
# tree as it is (a check run before committing packages the edits).
cargo package --workspace --offline --allow-dirty --target-dir "$W/package-target" >"$W/package.log" 2>&1
result $? "cargo package --workspace --offline (with verification)" "$W/package.log"
! grep -E '^warning' "$W/package.log"
result $? "cargo package warns about nothing (no target left out of a package, no missing metadata)"

version=$(sed -nE 's/^version = "([^"]*)"/\1/p' Cargo.toml | head -n 1)
mkdir -p "$W/registry"
for crate in faultrix faultrix-derive; do
  tarball="$W/package-target/package/$crate-$version.crate"
  if [ -f "$tarball" ]; then
    tar xzf "$tarball" -C "$W/registry"
    # A directory source checks each package against its tarball's hash.
    printf '{"files":{},"package":"%s"}' "$(sha256sum "$tarball" | cut -d' ' -f1)" \
      >"$W/registry/$crate-$version/.cargo-checksum.json"
  fi
done
contents=0
for crate in faultrix faultrix-derive; do
  for file in Cargo.toml README.md LICENSE-MIT LICENSE-APACHE build.rs src/lib.rs; do
    [ -s "$W/registry/$crate-$version/$file" ] || { echo "  $crate: no $file"; contents=1; }
  done
  grep -q '^rust-version = ' "$W/registry/$crate-$version/Cargo.toml" || { echo "  $crate: no rust-version"; contents=1; }
done
grep -q 'Apache License' "$W/registry/faultrix-$version/LICENSE-APACHE" || contents=1
result $contents "both tarballs carry the manifest, README, both license texts and the sources"

mkdir -p "$W/user/.cargo" "$W/user/src" "$W/user/tests"
cat >"$W/user/.cargo/config.toml" <<TOML
[source.crates-io]
replace-with = "unpacked"
[source.unpacked]
directory = "$W/registry"
[net]
offline = true
TOML
cat >"$W/user/Cargo.toml" <<'TOML'
[package]
name = "packaged-user"
version = "0.1.0"
edition = "2021"
[dependencies]
faultrix = "0.1"
[workspace]
TOML
# A library as a user writes one: backtrace fields, and no feature gate.
cat >"$W/user/src/lib.rs" <<'RS'
#![deny(warnings)]
use std::backtrace::Backtrace;
use faultrix::Error;

#[derive(Error, Debug)]
pub enum LoadError {
    #[error("cannot read {path}")]
    Read { path: std::path::PathBuf, source: std::io::Error, backtrace: Backtrace },
    #[error("bad number")]
    Number(#[from] std::num::ParseIntError),
}

#[derive(Error, Debug)]
#[error("query failed")]
pub struct QueryError {
    #[from]
    pub source: LoadError,
    pub backtrace: Backtrace,
}

pub fn parse(text: &str) -> Result<i64, QueryError> {
    Ok(text.parse::<i64>().map_err(LoadError::from)?)
}
RS
cat >"$W/user/tests/derived.rs" <<'RS'
use std::error::Error as _;
use packaged_user::{parse, LoadError};

#[test]
fn messages_sources_and_conversions() {
    assert_eq!(parse("12").unwrap(), 12);
    let err = parse("x").unwrap_err();
    assert_eq!(err.to_string(), "query failed");
    assert_eq!(err.source().unwrap().to_string(), "bad number");
    assert!(matches!(err.source, LoadError::Number(_)));
}
RS
(cd "$W/user" && cargo test --target-dir "$W/user-target" >"$W/user.log" 2>&1 && grep -q 'test result: ok. 1 passed' "$W/user.log")
result $? "a user crate builds and tests against the unpacked tarballs" "$W/user.log"

# Under RUSTC_BOOTSTRAP=1 the same library, still without a feature gate,
# gets provide: a downstream crate (which opts in to the unstable API to
# ask) finds the backtraces with std::error::request_ref.
mkdir -p "$W/user/checker/src"
cat >"$W/user/checker/Cargo.toml" <<'TOML'
[package]
name = "checker"
version = "0.1.0"
edition = "2021"
[dependencies]
packaged-user = { path = ".." }
TOML
cat >"$W/user/checker/src/lib.rs" <<'RS'
#![feature(error_generic_member_access)]
#[test]
fn backtraces_are_provided() {
    use std::backtrace::Backtrace;
    let err = packaged_user::parse("x").unwrap_err();
    let found = std::error::request_ref::<Backtrace>(&err).expect("a provided backtrace");
    assert!(std::ptr::eq(found, &err.backtrace));
}
RS
sed -i 's/^\[workspace\]$/[workspace]\nmembers = [".", "checker"]/' "$W/user/Cargo.toml"
(cd "$W/user" && RUSTC_BOOTSTRAP=1 cargo test --workspace --target-dir "$W/user-bootstrap" >"$W/bootstrap.log" 2>&1 &&
  grep -q 'test backtraces_are_provided ... ok' "$W/bootstrap.log")
result $? "RUSTC_BOOTSTRAP=1: a library without feature gates provides its backtraces" "$W/bootstrap.log"

# A nightly that forbids the features (-Zallow-features=) builds the same
# library without provide.
(cd "$W/user" && RUSTC_BOOTSTRAP=1 RUSTFLAGS=-Zallow-features= cargo build -p packaged-user --target-dir "$W/user-restricted" >"$W/restricted.log" 2>&1)
result $? "RUSTC_BOOTSTRAP=1 with -Zallow-features= builds the library without provide" "$W/restricted.log"

echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
