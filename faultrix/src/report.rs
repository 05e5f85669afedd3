//! Printing an error together with its chain of sources.

use core::error::Error;
use core::fmt;

/// An iterator over an error and its sources: the error itself first, then
/// what its [`source`](Error::source) returns, and so on to the end of the
/// chain. Made by [`chain`].
#[derive(Clone)]
pub struct Chain<'a> {
    next: Option<&'a (dyn Error + 'static)>,
}

/// The error and every error behind it, outermost first.
///
/// ```
/// use faultrix::Error;
///
/// #[derive(Error, Debug)]
/// #[error("cannot load settings")]
/// struct LoadError(#[source] std::num::ParseIntError);
///
/// let cause = "x".parse::<u8>().unwrap_err();
/// let err = LoadError(cause);
/// let messages: Vec<String> = faultrix::chain(&err).map(|e| e.to_string()).collect();
/// assert_eq!(messages, ["cannot load settings", "invalid digit found in string"]);
/// ```
pub fn chain<'a>(error: &'a (dyn Error + 'static)) -> Chain<'a> {
    Chain { next: Some(error) }
}

impl<'a> Iterator for Chain<'a> {
    type Item = &'a (dyn Error + 'static);

    fn next(&mut self) -> Option<Self::Item> {
        let current = self.next?;
        self.next = current.source();
        Some(current)
    }
}

impl fmt::Debug for Chain<'_> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_list().entries(self.clone()).finish()
    }
}

/// An error wrapped for printing with its chain of sources, and on
/// compilers that can say, its backtrace.
///
/// The API is that of the standard library's `std::error::Report`
/// (unstable at the time of writing), so code can move to it by a rename:
/// [`Report::new`] or `From<E>` wrap an error, [`pretty`](Report::pretty)
/// picks the multi-line form, [`show_backtrace`](Report::show_backtrace)
/// adds the backtrace to it.
///
/// `Display` prints one line by default: the messages of the error and
/// its sources joined by `": "`. With `pretty(true)` it prints the error's
/// message, then the causes under `Caused by:`, numbered when there are
/// several, each line of a message indented below the first:
///
/// ```text
/// cannot load settings
///
/// Caused by:
///    0: line 3: bad value for `port`
///    1: invalid digit found in string
/// ```
///
/// `Debug` always prints the multi-line form, so a `main` that returns
/// `Result<(), Report<E>>` shows every cause when it fails; `From<E>` lets
/// `?` wrap the error.
///
/// ```
/// use faultrix::{Error, Report};
///
/// #[derive(Error, Debug)]
/// #[error("cannot start")]
/// struct StartError(#[from] std::num::ParseIntError);
///
/// fn start(port: &str) -> Result<u16, StartError> {
///     Ok(port.parse()?)
/// }
///
/// fn main() -> Result<(), Report<StartError>> {
///     let port = start("8080")?;
///     assert_eq!(port, 8080);
///     let err = Report::new(start("http").unwrap_err());
///     assert_eq!(err.to_string(), "cannot start: invalid digit found in string");
///     let err = err.pretty(true);
///     assert_eq!(err.to_string(), "cannot start\n\nCaused by:\n      invalid digit found in string");
///     assert_eq!(format!("{err:?}"), err.to_string());
///     Ok(())
/// }
/// ```
///
/// Two differences from the standard library's report. A cause whose
/// message the message printed before it already ends with (as with
/// `#[error("cannot read: {0}")]` over its source) is not printed again.
/// And the backtrace shown is the innermost one the chain offers, where the
/// error was first raised.
///
/// # Backtraces
///
/// `show_backtrace(true)` appends `Stack backtrace:` and the backtrace to
/// the multi-line form. Errors offer their backtrace through
/// `Error::provide`, which only compilers with the request API have
/// (nightly, or any compiler under `RUSTC_BOOTSTRAP=1`; derived errors get
/// `provide` there without enabling anything): on those the report asks
/// every error of the chain and shows the innermost captured backtrace.
/// Stable compilers have no way to ask an error for its backtrace, so there
/// the report prints no backtrace, whatever the errors hold.
///
/// # Boxed errors
///
/// A report needs `E: Error`. A boxed trait object
/// (`Box<dyn Error + Send + Sync>`, `Box<dyn Error>`) does not implement
/// `Error` itself, and the coherence rules keep a crate other than the
/// standard library from formatting such a report beside the one over
/// every error type. Report the box's contents instead: `&dyn Error`
/// implements `Error`.
///
/// ```
/// use std::error::Error;
/// use faultrix::Report;
///
/// let boxed: Box<dyn Error + Send + Sync> = "disk unplugged".into();
/// assert_eq!(Report::new(&*boxed).to_string(), "disk unplugged");
/// ```
pub struct Report<E> {
    error: E,
    pretty: bool,
    show_backtrace: bool,
}

impl<E> Report<E> {
    /// Wraps `error`, for the one-line form without a backtrace.
    pub fn new(error: E) -> Self {
        Report { error, pretty: false, show_backtrace: false }
    }

    /// Whether `Display` prints the multi-line form.
    #[must_use]
    pub fn pretty(mut self, pretty: bool) -> Self {
        self.pretty = pretty;
        self
    }

    /// Whether the multi-line form ends with the backtrace the chain
    /// offers (see [Backtraces](#backtraces)).
    #[must_use]
    pub fn show_backtrace(mut self, show_backtrace: bool) -> Self {
        self.show_backtrace = show_backtrace;
        self
    }

    /// The wrapped error.
    pub fn error(&self) -> &E {
        &self.error
    }

    /// Unwraps the error.
    pub fn into_error(self) -> E {
        self.error
    }
}

impl<E: Error + 'static> Report<E> {
    /// The error and its sources, outermost first (see [`chain`]).
    pub fn chain(&self) -> Chain<'_> {
        chain(&self.error)
    }
}

impl<E> From<E> for Report<E> {
    fn from(error: E) -> Self {
        Report::new(error)
    }
}

// Both forms are written once, over `&dyn Error`, not once per error type.

impl<E: Error> fmt::Display for Report<E> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        if self.pretty {
            multi_line(&self.error, self.show_backtrace, f)
        } else {
            single_line(&self.error, f)
        }
    }
}

impl<E: Error> fmt::Debug for Report<E> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        multi_line(&self.error, self.show_backtrace, f)
    }
}

/// The messages of the chain on one line, joined by `": "`.
fn single_line(error: &dyn Error, f: &mut fmt::Formatter<'_>) -> fmt::Result {
    write!(f, "{error}")?;
    for cause in Causes::new(error) {
        write!(f, ": {cause}")?;
    }
    Ok(())
}

/// The message, the causes under `Caused by:`, and the backtrace when
/// asked for.
fn multi_line(error: &dyn Error, show_backtrace: bool, f: &mut fmt::Formatter<'_>) -> fmt::Result {
    write!(f, "{error}")?;
    let mut causes = Causes::new(error);
    if let Some(first) = causes.next() {
        f.write_str("\n\nCaused by:")?;
        // Numbers only tell causes apart: a single one has none.
        match causes.next() {
            None => {
                f.write_str("\n      ")?;
                indented(f, first)?;
            }
            Some(second) => {
                for (index, cause) in [first, second].into_iter().chain(causes).enumerate() {
                    write!(f, "\n{index:>4}: ")?;
                    indented(f, cause)?;
                }
            }
        }
    }
    if show_backtrace {
        backtrace::write(error, f)?;
    }
    Ok(())
}

/// The sources of an error that a report prints: each one unless the
/// message printed before it already ends with its message.
struct Causes<'a> {
    last_printed: &'a dyn Error,
    next: Option<&'a (dyn Error + 'static)>,
}

impl<'a> Causes<'a> {
    fn new(error: &'a dyn Error) -> Self {
        Causes { last_printed: error, next: error.source() }
    }
}

impl<'a> Iterator for Causes<'a> {
    type Item = &'a (dyn Error + 'static);

    fn next(&mut self) -> Option<Self::Item> {
        while let Some(cause) = self.next {
            self.next = cause.source();
            if !repeats(self.last_printed, cause) {
                self.last_printed = cause;
                return Some(cause);
            }
        }
        None
    }
}

/// Writes `error`'s message with every line after the first indented by
/// six spaces, so that it lines up with the first after a cause's number.
fn indented(f: &mut fmt::Formatter<'_>, error: &dyn Error) -> fmt::Result {
    struct Indented<'a, 'b> {
        inner: &'a mut fmt::Formatter<'b>,
    }
    impl fmt::Write for Indented<'_, '_> {
        fn write_str(&mut self, text: &str) -> fmt::Result {
            let mut lines = text.split('\n');
            if let Some(first) = lines.next() {
                self.inner.write_str(first)?;
            }
            for line in lines {
                self.inner.write_str("\n      ")?;
                self.inner.write_str(line)?;
            }
            Ok(())
        }
    }
    fmt::write(&mut Indented { inner: f }, format_args!("{error}"))
}

/// Whether `outer`'s message ends with `inner`'s, starting at a word
/// boundary (`"cannot read: disk unplugged"` over `"disk unplugged"`, or the
/// same message twice). An empty message repeats nothing.
///
/// Both messages are written as many times as it takes instead of being
/// kept: the crate allocates nothing, so that it works without `std`.
fn repeats(outer: &dyn Error, inner: &dyn Error) -> bool {
    let (Some(outer_len), Some(inner_len)) = (message_len(outer), message_len(inner)) else {
        return false;
    };
    if inner_len == 0 || inner_len > outer_len {
        return false;
    }
    let mut tail = Tail { inner, start: outer_len - inner_len, pos: 0, same: true, boundary: true };
    fmt::write(&mut tail, format_args!("{outer}")).is_ok() && tail.same && tail.boundary
}

fn message_len(error: &dyn Error) -> Option<usize> {
    struct Len(usize);
    impl fmt::Write for Len {
        fn write_str(&mut self, text: &str) -> fmt::Result {
            self.0 += text.len();
            Ok(())
        }
    }
    let mut len = Len(0);
    fmt::write(&mut len, format_args!("{error}")).ok()?;
    Some(len.0)
}

/// Receives the outer message and compares its bytes from `start` on with
/// the inner message; `boundary` is false when the byte before `start` is
/// part of a word.
struct Tail<'a> {
    inner: &'a dyn Error,
    start: usize,
    pos: usize,
    same: bool,
    boundary: bool,
}

impl fmt::Write for Tail<'_> {
    fn write_str(&mut self, text: &str) -> fmt::Result {
        let end = self.pos + text.len();
        if self.start > 0 && self.pos < self.start && self.start <= end {
            let before = text.as_bytes()[self.start - 1 - self.pos];
            // Any byte of a non-ASCII character counts as part of a word.
            self.boundary = !(before.is_ascii_alphanumeric() || before == b'_' || !before.is_ascii());
        }
        if self.same && end > self.start {
            let from = self.start.saturating_sub(self.pos);
            let mut window =
                Window { expected: &text.as_bytes()[from..], skip: self.pos + from - self.start, same: true };
            self.same = fmt::write(&mut window, format_args!("{}", self.inner)).is_ok() && window.same;
        }
        self.pos = end;
        Ok(())
    }
}

/// Receives the inner message and compares the bytes after the first
/// `skip` with `expected`.
struct Window<'a> {
    expected: &'a [u8],
    skip: usize,
    same: bool,
}

impl fmt::Write for Window<'_> {
    fn write_str(&mut self, text: &str) -> fmt::Result {
        let mut bytes = text.as_bytes();
        let skipped = self.skip.min(bytes.len());
        bytes = &bytes[skipped..];
        self.skip -= skipped;
        let n = bytes.len().min(self.expected.len());
        if bytes[..n] != self.expected[..n] {
            self.same = false;
        }
        self.expected = &self.expected[n..];
        Ok(())
    }
}

#[cfg(all(faultrix_can_provide, feature = "std"))]
mod backtrace {
    use core::error::{request_ref, Error};
    use core::fmt;
    use std::backtrace::{Backtrace, BacktraceStatus};
    use std::string::ToString;

    /// `Stack backtrace:` and the innermost captured backtrace that an error
    /// of the chain provides; without a captured one, the innermost that is
    /// provided, which prints why it holds no frames.
    pub(super) fn write(error: &dyn Error, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let mut found: Option<&Backtrace> = request_ref::<Backtrace>(error);
        let mut captured = found.filter(|b| b.status() == BacktraceStatus::Captured);
        let mut next = error.source();
        while let Some(cause) = next {
            if let Some(backtrace) = request_ref::<Backtrace>(cause) {
                found = Some(backtrace);
                if backtrace.status() == BacktraceStatus::Captured {
                    captured = Some(backtrace);
                }
            }
            next = cause.source();
        }
        let Some(backtrace) = captured.or(found) else { return Ok(()) };
        write!(f, "\n\nStack backtrace:\n{}", backtrace.to_string().trim_end())
    }
}

#[cfg(not(all(faultrix_can_provide, feature = "std")))]
mod backtrace {
    use core::error::Error;
    use core::fmt;

    /// Without the request API no error can be asked for its backtrace.
    #[allow(clippy::unnecessary_wraps)]
    pub(super) fn write(_error: &dyn Error, _f: &mut fmt::Formatter<'_>) -> fmt::Result {
        Ok(())
    }
}
