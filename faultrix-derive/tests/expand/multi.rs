//! Several derive items among unrelated ones, at the top level, in
//! modules and in a function body.
use faultrix::Error;

/// Not an error type.
pub struct Settings {
    pub port: u16,
}

#[derive(Error, Debug)]
pub enum LoadError {
    #[error("cannot read {path}")]
    Read { path: String, source: std::io::Error },
    #[error(transparent)]
    Parse(#[from] std::num::ParseIntError),
}

impl Settings {
    pub fn load() -> Result<Settings, LoadError> {
        Ok(Settings { port: "80".parse()? })
    }
}

mod net {
    #[derive(Debug, faultrix::Error)]
    #[error("connection to {host}:{port} refused")]
    pub(crate) struct Refused<'a> {
        pub host: &'a str,
        pub port: u16,
    }

    pub fn check() {
        let limit = 3;
        if !(limit > 2) {
            return;
        }
        #[cfg_attr(all(), derive(super::Error))]
        #[derive(Debug)]
        #[error("limit {0} reached")]
        struct Limit(u32);
        macro_rules! not_scanned {
            () => {
                #[derive(Error)]
                struct Hidden;
            };
        }
    }
}
