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

/// An error wrapped for printing with its whole chain of sources.
///
/// `Display` prints the error's message, then, when it has sources, a line
/// `Caused by:` and one line per source, numbered from 0 and indented:
///
/// ```text
/// cannot load settings
///
/// Caused by:
///     0: line 3: bad value for `port`
///     1: invalid digit found in string
/// ```
///
/// The alternate form (`{:#}`) prints the chain on one line, the messages
/// joined by `": "`: `cannot load settings: line 3: bad value for `port`:
/// invalid digit found in string`. `Debug` prints the same as `Display`,
/// so a `main` that returns `Result<(), Report<E>>` shows the chain when it
/// fails; `From<E>` lets `?` wrap the error:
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
///     assert_eq!(
///         err.to_string(),
///         "cannot start\n\nCaused by:\n    0: invalid digit found in string"
///     );
///     assert_eq!(format!("{err:#}"), "cannot start: invalid digit found in string");
///     Ok(())
/// }
/// ```
pub struct Report<E> {
    error: E,
}

impl<E> Report<E> {
    /// Wraps `error`.
    pub fn new(error: E) -> Self {
        Report { error }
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
        Report { error }
    }
}

impl<E: Error + 'static> fmt::Display for Report<E> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "{}", self.error)?;
        let sources = chain(&self.error).skip(1);
        if f.alternate() {
            for source in sources {
                write!(f, ": {source}")?;
            }
            return Ok(());
        }
        for (index, source) in sources.enumerate() {
            if index == 0 {
                f.write_str("\n\nCaused by:")?;
            }
            write!(f, "\n    {index}: {source}")?;
        }
        Ok(())
    }
}

impl<E: Error + 'static> fmt::Debug for Report<E> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Display::fmt(self, f)
    }
}
