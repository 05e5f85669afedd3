//! The runtime items generated code calls, used the way generated code
//! uses them: method calls on wrappers around references to fields, with
//! nothing imported but the wrappers.
#![deny(warnings)]

use std::error::Error as StdError;
use std::fmt;
use std::ops::Deref;
use std::panic::{RefUnwindSafe, UnwindSafe};
use std::path::{Path, PathBuf};
use std::sync::Arc;

use faultrix::__private21::{Error, NamedSource, Show, Source, Var};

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
    // Every auto trait a trait object can carry, in an order of its own.
    let boxed_unwind: Box<dyn StdError + Send + Sync + UnwindSafe> = Box::new(Leaf("unwind"));
    let boxed_every: Box<dyn RefUnwindSafe + Unpin + StdError + UnwindSafe + Sync + Send + 'static> =
        Box::new(Leaf("every"));
    let shared: Arc<dyn StdError + Unpin> = Arc::new(Leaf("shared"));
    // Two dereferences away.
    let shared_box: Arc<Box<dyn StdError + Send + Sync>> = Arc::new(Box::new(Leaf("shared box")));
    let rc = std::rc::Rc::new(Leaf("rc"));

    let seen: Vec<String> = vec![
        source_of(Source(&concrete).as_dyn_error()).unwrap().to_string(),
        source_of(Source(&boxed_all).as_dyn_error()).unwrap().to_string(),
        source_of(Source(&boxed_send).as_dyn_error()).unwrap().to_string(),
        source_of(Source(&boxed_sync).as_dyn_error()).unwrap().to_string(),
        source_of(Source(&boxed_plain).as_dyn_error()).unwrap().to_string(),
        source_of(Source(&catch_all).as_dyn_error()).unwrap().to_string(),
        source_of(Source(&io).as_dyn_error()).unwrap().to_string(),
        source_of(Source(&boxed_unwind).as_dyn_error()).unwrap().to_string(),
        source_of(Source(&boxed_every).as_dyn_error()).unwrap().to_string(),
        source_of(Source(&shared).as_dyn_error()).unwrap().to_string(),
        source_of(Source(&shared_box).as_dyn_error()).unwrap().to_string(),
        source_of(Source(&rc).as_dyn_error()).unwrap().to_string(),
        // An unsized field of a trait object type is an error itself.
        source_of(Source(&*boxed_unwind).as_dyn_error()).unwrap().to_string(),
        // A field named `source` takes the same steps.
        source_of(NamedSource(&concrete).as_dyn_error()).unwrap().to_string(),
        source_of(NamedSource(&catch_all).as_dyn_error()).unwrap().to_string(),
        source_of(NamedSource(&shared_box).as_dyn_error()).unwrap().to_string(),
    ];
    assert_eq!(
        seen,
        [
            "concrete",
            "send sync",
            "send",
            "sync",
            "plain",
            "catch-all",
            "io",
            "unwind",
            "every",
            "shared",
            "shared box",
            "rc",
            "unwind",
            "concrete",
            "catch-all",
            "shared box"
        ]
    );
}

#[test]
fn as_dyn_error_through_optional_sources() {
    // Generated code writes `Source(self.field.as_ref()?).as_dyn_error()`,
    // on a reference to the `Option` field.
    #[allow(clippy::ref_option)]
    fn source(field: &Option<Box<dyn StdError + Send + Sync>>) -> Option<&(dyn Error + 'static)> {
        Some(Source(field.as_ref()?).as_dyn_error())
    }
    #[allow(clippy::ref_option)]
    fn source_catch_all(field: &Option<CatchAll>) -> Option<&(dyn Error + 'static)> {
        Some(Source(field.as_ref()?).as_dyn_error())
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
    // Transparent forwarding: `Error::source(Source(&field).as_dyn_error())`.
    let forwarded = Error::source(Source(&outer).as_dyn_error()).unwrap();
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
    let cow_path = std::borrow::Cow::Borrowed(Path::new("cow"));
    let shared_path_buf = Arc::new(PathBuf::from("shared"));
    // Generated code binds fields by reference and formats the binding.
    let (text, slice, number, path_ref, path_buf, boxed_path, cow_path, shared_path_buf) =
        (&text, &slice, &number, &path, &path_buf, &boxed_path, &cow_path, &shared_path_buf);
    let shown = format!(
        "{} {} {} {} {} {} {} {} {}",
        Show(text).as_display(),
        Show(slice).as_display(),
        Show(number).as_display(),
        Show(path_ref).as_display(),
        Show(path_buf).as_display(),
        Show(boxed_path).as_display(),
        Show(cow_path).as_display(),
        Show(shared_path_buf).as_display(),
        Show(path).as_display(),
    );
    assert_eq!(shown, "text slice 42 /tmp/a b.txt relative/dir boxed cow shared /tmp/a b.txt");
    // A path behind several dereferences.
    let nested: Arc<Box<PathBuf>> = Arc::new(Box::new(PathBuf::from("nested")));
    assert_eq!(format!("{}", Show(&nested).as_display()), "nested");
    // The adapter passes the format spec through.
    assert_eq!(format!("[{:>6}]", Show(number).as_display()), "[    42]");
    assert_eq!(format!("[{:<8}]", Show(path_buf).as_display()), "[relative/dir]");
}

#[test]
fn as_display_on_a_generic_display_field() {
    fn show<T: fmt::Display>(field: &T) -> String {
        format!("{}", Show(field).as_display())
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
        (format!("{:p}", Var(&reference).as_pointer()), format!("{reference:p}")),
        (format!("{:p}", Var(&raw).as_pointer()), format!("{raw:p}")),
        (format!("{:p}", Var(&raw_mut).as_pointer()), format!("{raw_mut:p}")),
        (format!("{:p}", Var(&boxed).as_pointer()), format!("{boxed:p}")),
        (format!("{:#20p}", Var(&raw).as_pointer()), format!("{raw:#20p}")),
        (format!("{:>24p}", Var(&reference).as_pointer()), format!("{reference:>24p}")),
    ];
    for (ours, std) in &cases {
        assert_eq!(ours, std);
    }
    assert_eq!(format!("{:p}", Var(&raw_mut).as_pointer()), "0x0");
}
