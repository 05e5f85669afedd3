//! `Report` and `chain`: every form a report prints, over derived errors
//! and hand-written ones. Under the request API (`cfg(faultrix_can_provide)`,
//! which `RUSTC_BOOTSTRAP=1` gives) the same chains are also printed by the
//! standard library's `std::error::Report`, which must print the same.
#![cfg_attr(faultrix_can_provide, feature(error_reporter, error_generic_member_access))]

use std::error::Error as StdError;
use std::fmt;

use faultrix::{chain, Error, Report};

#[derive(Error, Debug)]
#[error("disk unplugged")]
pub struct Root;

#[derive(Error, Debug)]
#[error("cannot read block {block}")]
pub struct Read {
    block: u64,
    source: Root,
}

#[derive(Error, Debug)]
pub enum Load {
    #[error("cannot load `{0}`")]
    File(String, #[source] Read),
    #[error("nothing to load")]
    Empty,
    #[error(transparent)]
    Forwarded(#[from] Read),
}

fn two_levels() -> Read {
    Read { block: 7, source: Root }
}

fn three_levels() -> Load {
    Load::File("a.cfg".into(), two_levels())
}

/// An error with any message and source, for chains the derive would not
/// write (multi-line, empty and repeated messages).
#[derive(Debug)]
pub struct Chained(&'static str, Option<Box<Chained>>);

impl fmt::Display for Chained {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.0)
    }
}

impl StdError for Chained {
    fn source(&self) -> Option<&(dyn StdError + 'static)> {
        self.1.as_deref().map(|e| e as &(dyn StdError + 'static))
    }
}

/// The chain of `messages`, outermost first.
fn chained(messages: &[&'static str]) -> Chained {
    let (first, rest) = messages.split_first().expect("a message");
    Chained(first, if rest.is_empty() { None } else { Some(Box::new(chained(rest))) })
}

/// Chains whose reports print alike here and in the standard library, with
/// the one-line and the multi-line form.
const SAME_AS_STD: &[(&[&str], &str, &str)] = &[
    (&["top"], "top", "top"),
    (&["top", "mid"], "top: mid", "top\n\nCaused by:\n      mid"),
    (&["top", "mid", "end"], "top: mid: end", "top\n\nCaused by:\n   0: mid\n   1: end"),
    // Lines after the first of a cause line up under its first; the
    // error's own message is printed as it is.
    (
        &["two\nlines", "a\n\nb", "c\r\nd\n"],
        "two\nlines: a\n\nb: c\r\nd\n",
        "two\nlines\n\nCaused by:\n   0: a\n      \n      b\n   1: c\r\n      d\n      ",
    ),
    (&["", ""], ": ", "\n\nCaused by:\n      "),
    (
        &["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"],
        "0: 1: 2: 3: 4: 5: 6: 7: 8: 9: 10: 11",
        "0\n\nCaused by:\n   0: 1\n   1: 2\n   2: 3\n   3: 4\n   4: 5\n   5: 6\n   6: 7\n   7: 8\n   8: 9\n   9: 10\n  \
         10: 11",
    ),
    // Text that only looks repeated: a suffix inside a word, or a cause
    // longer than its error's message.
    (&["code 10", "0"], "code 10: 0", "code 10\n\nCaused by:\n      0"),
    (&["a", "ba"], "a: ba", "a\n\nCaused by:\n      ba"),
];

#[test]
fn one_line_and_multi_line_forms() {
    for (messages, one_line, multi_line) in SAME_AS_STD {
        let report = Report::new(chained(messages));
        assert_eq!(report.to_string(), *one_line, "{messages:?}");
        // The alternate flag changes nothing, as in the standard library.
        assert_eq!(format!("{report:#}"), *one_line, "{messages:?}");
        // Debug is the multi-line form, whatever `pretty` says.
        assert_eq!(format!("{report:?}"), *multi_line, "{messages:?}");
        let report = report.pretty(true);
        assert_eq!(report.to_string(), *multi_line, "{messages:?}");
        assert_eq!(format!("{report:?}"), *multi_line, "{messages:?}");
        assert_eq!(report.pretty(false).to_string(), *one_line, "{messages:?}");
    }
}

#[test]
fn derived_chains() {
    let cases: &[(Report<Load>, &str, &str)] = &[
        (Report::new(Load::Empty), "nothing to load", "nothing to load"),
        (
            Report::new(three_levels()),
            "cannot load `a.cfg`: cannot read block 7: disk unplugged",
            "cannot load `a.cfg`\n\nCaused by:\n   0: cannot read block 7\n   1: disk unplugged",
        ),
        // Transparent forwarding shows the inner message once, then the
        // inner error's own source.
        (
            Report::new(Load::Forwarded(two_levels())),
            "cannot read block 7: disk unplugged",
            "cannot read block 7\n\nCaused by:\n      disk unplugged",
        ),
    ];
    for (report, one_line, multi_line) in cases {
        assert_eq!(report.to_string(), *one_line);
        assert_eq!(format!("{report:?}"), *multi_line);
    }
    let report = Report::new(two_levels());
    assert_eq!(report.error().block, 7);
    assert_eq!(report.into_error().block, 7);
}

/// A message that already ends with its source's message does not print
/// that message twice; the causes after it still print.
#[test]
fn repeated_messages_print_once() {
    #[derive(Error, Debug)]
    #[error("cannot read block 7: {0}")]
    struct Quoting(#[source] Root);

    #[derive(Error, Debug)]
    #[error("{0}")]
    struct Same(#[source] Root);

    let quoting = Report::new(Quoting(Root));
    assert_eq!(quoting.to_string(), "cannot read block 7: disk unplugged");
    assert_eq!(format!("{quoting:?}"), "cannot read block 7: disk unplugged");
    assert_eq!(Report::new(Same(Root)).to_string(), "disk unplugged");

    let cases: &[(&[&str], &str, &str)] = &[
        // The cause after a repeated one is compared with what was printed
        // last, and printed.
        (&["a: b: c", "b: c", "c"], "a: b: c", "a: b: c"),
        (&["a: b", "b", "d"], "a: b: d", "a: b\n\nCaused by:\n      d"),
        (&["a: b", "b", "d", "e"], "a: b: d: e", "a: b\n\nCaused by:\n   0: d\n   1: e"),
        // Multi-line messages, split across writes, compare whole.
        (&["read\nfailed: x\ny", "x\ny"], "read\nfailed: x\ny", "read\nfailed: x\ny"),
    ];
    for (messages, one_line, multi_line) in cases {
        let report = Report::new(chained(messages));
        assert_eq!(report.to_string(), *one_line, "{messages:?}");
        assert_eq!(format!("{report:?}"), *multi_line, "{messages:?}");
    }
}

/// Messages written in several pieces are compared as the text they make.
#[test]
fn repeated_messages_written_in_pieces() {
    struct Pieces(&'static [&'static str], Option<Box<Pieces>>);
    impl fmt::Debug for Pieces {
        fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
            f.write_str("Pieces")
        }
    }
    impl fmt::Display for Pieces {
        fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
            self.0.iter().try_for_each(|piece| f.write_str(piece))
        }
    }
    impl StdError for Pieces {
        fn source(&self) -> Option<&(dyn StdError + 'static)> {
            self.1.as_deref().map(|e| e as &(dyn StdError + 'static))
        }
    }
    let cases: &[(&'static [&'static str], &'static [&'static str], &str)] = &[
        (
            &["cannot", " read: di", "sk", " unplugged"],
            &["disk unpl", "ugged"],
            "cannot read: disk unplugged",
        ),
        (
            &["cannot read: ", "disk unplugged"],
            &["d", "i", "s", "k", " unplugged"],
            "cannot read: disk unplugged",
        ),
        (
            &["cannot read: disk", " unplugged"],
            &["disk unplugge", "r"],
            "cannot read: disk unplugged: disk unplugger",
        ),
        (&["nodisk", " unplugged"], &["disk", " unplugged"], "nodisk unplugged: disk unplugged"),
    ];
    for (outer, inner, expected) in cases {
        let report = Report::new(Pieces(outer, Some(Box::new(Pieces(inner, None)))));
        assert_eq!(report.to_string(), *expected);
    }
}

#[test]
fn chain_walks_error_then_sources() {
    let err = three_levels();
    let messages: Vec<String> = chain(&err).map(ToString::to_string).collect();
    assert_eq!(messages, ["cannot load `a.cfg`", "cannot read block 7", "disk unplugged"]);
    assert_eq!(chain(&Root).count(), 1);
    let report = Report::new(err);
    assert_eq!(report.chain().count(), 3);
    assert!(report.chain().last().unwrap().downcast_ref::<Root>().is_some());
    assert_eq!(format!("{:?}", chain(&two_levels())), "[Read { block: 7, source: Root }, Root]");
}

#[test]
fn question_mark_converts_into_a_report() {
    fn run(fail: bool) -> Result<u8, Report<Load>> {
        if fail {
            Err(three_levels())?;
        }
        Ok(1)
    }
    assert_eq!(run(false).unwrap(), 1);
    let err = run(true).unwrap_err();
    assert_eq!(err.chain().count(), 3);
    assert!(format!("{err:?}").ends_with("   1: disk unplugged"));
}

/// Boxed trait objects are reported through a reference to their contents.
#[test]
fn boxed_errors() {
    let boxed: Box<dyn StdError + Send + Sync> = Box::new(three_levels());
    let report = Report::new(&*boxed);
    assert_eq!(report.to_string(), "cannot load `a.cfg`: cannot read block 7: disk unplugged");
    let boxed: Box<dyn StdError> = Box::new(Root);
    assert_eq!(format!("{:?}", Report::new(boxed.as_ref())), "disk unplugged");
    // A box of a sized error is an error itself.
    assert_eq!(Report::new(Box::new(Root)).to_string(), "disk unplugged");
}

/// Stable compilers cannot ask an error for its backtrace: asking for one
/// adds nothing.
#[cfg(not(faultrix_can_provide))]
#[test]
fn no_backtrace_without_the_request_api() {
    use std::backtrace::Backtrace;

    #[derive(Error, Debug)]
    #[error("traced")]
    struct Traced {
        source: Root,
        backtrace: Backtrace,
    }

    let report =
        Report::new(Traced { source: Root, backtrace: Backtrace::force_capture() }).show_backtrace(true);
    assert_eq!(format!("{report:?}"), "traced\n\nCaused by:\n      disk unplugged");
    assert_eq!(report.to_string(), "traced: disk unplugged");
}

#[cfg(faultrix_can_provide)]
mod with_the_request_api {
    use std::backtrace::Backtrace;
    use std::error::Report as StdReport;

    use super::*;

    #[derive(Error, Debug)]
    #[error("inner")]
    pub struct Inner {
        backtrace: Backtrace,
    }

    #[derive(Error, Debug)]
    #[error("middle")]
    pub struct Middle {
        #[source]
        inner: Inner,
    }

    /// Offers its own backtrace without asking its source, as a hand-written
    /// `provide` may.
    #[derive(Debug)]
    pub struct Outer {
        middle: Middle,
        backtrace: Backtrace,
    }

    impl fmt::Display for Outer {
        fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
            f.write_str("outer")
        }
    }

    impl StdError for Outer {
        fn source(&self) -> Option<&(dyn StdError + 'static)> {
            Some(&self.middle)
        }
        fn provide<'a>(&'a self, request: &mut std::error::Request<'a>) {
            request.provide_ref::<Backtrace>(&self.backtrace);
        }
    }

    fn middle(backtrace: Backtrace) -> Middle {
        Middle { inner: Inner { backtrace } }
    }

    #[test]
    fn forms_match_the_standard_library() {
        for (messages, _, _) in SAME_AS_STD {
            for pretty in [false, true] {
                let ours = Report::new(chained(messages)).pretty(pretty).to_string();
                let std = StdReport::new(chained(messages)).pretty(pretty).to_string();
                assert_eq!(ours, std, "{messages:?}, pretty: {pretty}");
            }
        }
        let ours = Report::new(three_levels()).pretty(true).show_backtrace(true).to_string();
        let std = StdReport::new(three_levels()).pretty(true).show_backtrace(true).to_string();
        assert_eq!(ours, std);
    }

    /// The innermost backtrace, printed as the standard library prints the
    /// one it finds.
    #[test]
    fn backtrace_of_the_chain() {
        let report = Report::new(middle(Backtrace::force_capture())).pretty(true).show_backtrace(true);
        let shown = report.to_string();
        let trace = report.error().inner.backtrace.to_string();
        assert_eq!(
            shown,
            format!("middle\n\nCaused by:\n      inner\n\nStack backtrace:\n{}", trace.trim_end())
        );
        let std = StdReport::new(middle(Backtrace::force_capture())).pretty(true).show_backtrace(true);
        assert_eq!(
            shown.lines().take(6).collect::<Vec<_>>(),
            std.to_string().lines().take(6).collect::<Vec<_>>()
        );
        // Debug shows it too; the one-line form never does, nor a report
        // not asked for it.
        assert_eq!(format!("{report:?}"), shown);
        assert_eq!(report.pretty(false).to_string(), "middle: inner");
        let report = Report::new(middle(Backtrace::force_capture()));
        assert_eq!(format!("{report:?}"), "middle\n\nCaused by:\n      inner");

        // An outer error's own backtrace loses to the innermost one; a
        // captured one wins over one that was not captured.
        let outer =
            Outer { middle: middle(Backtrace::force_capture()), backtrace: Backtrace::force_capture() };
        let inner_trace = outer.middle.inner.backtrace.to_string();
        let shown = format!("{:?}", Report::new(outer).show_backtrace(true));
        assert!(shown.ends_with(inner_trace.trim_end()), "{shown}");
        let outer = Outer { middle: middle(Backtrace::disabled()), backtrace: Backtrace::force_capture() };
        let outer_trace = outer.backtrace.to_string();
        let shown = format!("{:?}", Report::new(outer).show_backtrace(true));
        assert!(shown.ends_with(outer_trace.trim_end()), "{shown}");
        // Nothing captured: the innermost says why.
        let shown = format!("{:?}", Report::new(middle(Backtrace::disabled())).show_backtrace(true));
        assert_eq!(shown, "middle\n\nCaused by:\n      inner\n\nStack backtrace:\ndisabled backtrace");
        // No backtrace at all: nothing is added.
        assert_eq!(format!("{:?}", Report::new(Root).show_backtrace(true)), "disk unplugged");
    }
}
