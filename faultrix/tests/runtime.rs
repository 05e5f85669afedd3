//! The runtime items generated code calls, used the way generated code
//! uses them: method calls on references to fields, with the adapter traits
//! imported anonymously.
#![deny(warnings)]

use std::error::Error as StdError;
use std::fmt;
use std::ops::Deref;
use std::path::{Path, PathBuf};

use faultrix::__private21::{AsDisplay as _, AsDynError as _, Error, Var};

#[derive(Debug)]
struct Leaf(&'static str);

impl fmt::Display for Leaf {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.0)
    }
}

impl StdError for Leaf {}

/// A catch-all error type in the style of popular application error
/// crates: not an error itself, but dereferences to one.
#[derive(Debug)]
struct CatchAll(Box<dyn StdError + Send + Sync>);

impl Deref for CatchAll {
    type Target = dyn StdError + Send + Sync + 'static;
    fn deref(&self) -> &Self::Target {
        &*self.0
    }
}

/// What a generated `source` method returns for a field: always `Some`,
/// since the point is the coercion to the returned type.
#[allow(clippy::unnecessary_wraps)]
fn source_of<'a>(dyn_error: &'a (dyn Error + 'static)) -> Option<&'a (dyn Error + 'static)> {
    Some(dyn_error)
}

#[test]
fn as_dyn_error_reaches_every_kind_of_source() {
    let concrete = Leaf("concrete");
    let boxed_all: Box<dyn StdError + Send + Sync> = Box::new(Leaf("send sync"));
    let boxed_send: Box<dyn StdError + Send> = Box::new(Leaf("send"));
    let boxed_sync: Box<dyn StdError + Sync> = Box::new(Leaf("sync"));
    let boxed_plain: Box<dyn StdError> = Box::new(Leaf("plain"));
    let catch_all = CatchAll(Box::new(Leaf("catch-all")));
    let io = std::io::Error::other("io");

    let seen: Vec<String> = vec![
        source_of(concrete.as_dyn_error()).unwrap().to_string(),
        source_of(boxed_all.as_dyn_error()).unwrap().to_string(),
        source_of(boxed_send.as_dyn_error()).unwrap().to_string(),
        source_of(boxed_sync.as_dyn_error()).unwrap().to_string(),
        source_of(boxed_plain.as_dyn_error()).unwrap().to_string(),
        source_of(catch_all.as_dyn_error()).unwrap().to_string(),
        source_of(io.as_dyn_error()).unwrap().to_string(),
    ];
    assert_eq!(seen, ["concrete", "send sync", "send", "sync", "plain", "catch-all", "io"]);
}

#[test]
fn as_dyn_error_through_optional_sources() {
    // Generated code writes `self.field.as_ref()?.as_dyn_error()`, on a
    // reference to the `Option` field.
    #[allow(clippy::ref_option)]
    fn source(field: &Option<Box<dyn StdError + Send + Sync>>) -> Option<&(dyn Error + 'static)> {
        Some(field.as_ref()?.as_dyn_error())
    }
    #[allow(clippy::ref_option)]
    fn source_catch_all(field: &Option<CatchAll>) -> Option<&(dyn Error + 'static)> {
        Some(field.as_ref()?.as_dyn_error())
    }

    assert!(source(&None).is_none());
    assert_eq!(source(&Some("inner".into())).unwrap().to_string(), "inner");
    assert!(source_catch_all(&None).is_none());
    let wrapped = Some(CatchAll(Box::new(Leaf("deep"))));
    assert_eq!(source_catch_all(&wrapped).unwrap().to_string(), "deep");
}

#[test]
fn as_dyn_error_keeps_the_source_chain() {
    #[derive(Debug)]
    struct Outer(Leaf);
    impl fmt::Display for Outer {
        fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
            f.write_str("outer")
        }
    }
    impl StdError for Outer {
        fn source(&self) -> Option<&(dyn StdError + 'static)> {
            Some(&self.0)
        }
    }
    let outer = Outer(Leaf("leaf"));
    // Transparent forwarding: `Error::source(field.as_dyn_error())`.
    let forwarded = Error::source(outer.as_dyn_error()).unwrap();
    assert_eq!(forwarded.to_string(), "leaf");
    assert!(forwarded.downcast_ref::<Leaf>().is_some());
}

#[test]
fn as_display_shows_display_types_and_paths() {
    let text = String::from("text");
    let slice: &str = "slice";
    let number = 42u16;
    let path = Path::new("/tmp/a b.txt");
    let path_buf = PathBuf::from("relative/dir");
    let boxed_path: Box<Path> = PathBuf::from("boxed").into_boxed_path();
    // Generated code binds fields by reference and formats the binding.
    let (text, slice, number, path_ref, path_buf, boxed_path) =
        (&text, &slice, &number, &path, &path_buf, &boxed_path);
    let shown = format!(
        "{} {} {} {} {} {}",
        text.as_display(),
        slice.as_display(),
        number.as_display(),
        path_ref.as_display(),
        path_buf.as_display(),
        boxed_path.as_display()
    );
    assert_eq!(shown, "text slice 42 /tmp/a b.txt relative/dir boxed");
    // The adapter passes the format spec through.
    assert_eq!(format!("[{:>6}]", number.as_display()), "[    42]");
    assert_eq!(format!("[{:<8}]", path_buf.as_display()), "[relative/dir]");
}

#[test]
fn as_display_on_a_generic_display_field() {
    fn show<T: fmt::Display>(field: &T) -> String {
        format!("{}", field.as_display())
    }
    assert_eq!(show(&1.5f64), "1.5");
    assert_eq!(show(&Leaf("generic")), "generic");
}

#[test]
fn var_prints_what_the_pointer_format_prints() {
    let value = 7u32;
    let reference: &u32 = &value;
    let raw: *const u32 = &value;
    let raw_mut: *mut u8 = std::ptr::null_mut();
    let boxed = Box::new(3i64);
    // Var wraps the reference to the field, as generated code does.
    let cases = [
        (format!("{:p}", Var(&reference)), format!("{reference:p}")),
        (format!("{:p}", Var(&raw)), format!("{raw:p}")),
        (format!("{:p}", Var(&raw_mut)), format!("{raw_mut:p}")),
        (format!("{:p}", Var(&boxed)), format!("{boxed:p}")),
        (format!("{:#20p}", Var(&raw)), format!("{raw:#20p}")),
        (format!("{:>24p}", Var(&reference)), format!("{reference:>24p}")),
    ];
    for (ours, std) in &cases {
        assert_eq!(ours, std);
    }
    assert_eq!(format!("{:p}", Var(&raw_mut)), "0x0");
}
