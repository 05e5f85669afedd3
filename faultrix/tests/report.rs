//! `Report` and `chain` over derived errors with two- and three-level
//! source chains.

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

#[test]
fn display_lists_every_cause_numbered() {
    let cases: &[(Report<Load>, &str, &str)] = &[
        (Report::new(Load::Empty), "nothing to load", "nothing to load"),
        (
            Report::new(three_levels()),
            "cannot load `a.cfg`\n\nCaused by:\n    0: cannot read block 7\n    1: disk unplugged",
            "cannot load `a.cfg`: cannot read block 7: disk unplugged",
        ),
        // Transparent forwarding shows the inner message once, then the
        // inner error's own source.
        (
            Report::new(Load::Forwarded(two_levels())),
            "cannot read block 7\n\nCaused by:\n    0: disk unplugged",
            "cannot read block 7: disk unplugged",
        ),
    ];
    for (report, display, one_line) in cases {
        assert_eq!(report.to_string(), *display);
        assert_eq!(format!("{report:#}"), *one_line);
        assert_eq!(format!("{report:?}"), *display, "Debug prints as Display");
    }
    let report = Report::new(two_levels());
    assert_eq!(report.to_string(), "cannot read block 7\n\nCaused by:\n    0: disk unplugged");
    assert_eq!(report.error().block, 7);
    assert_eq!(report.into_error().block, 7);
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
    assert!(format!("{err:?}").ends_with("    1: disk unplugged"));
}
