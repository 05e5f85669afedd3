//! Enums with explicit discriminants: the derive only needs to find where
//! each discriminant ends, so every expression rustc accepts must pass.

use faultrix::Error;

const BASE: u16 = 1;

#[derive(Error, Debug, Clone, Copy, PartialEq)]
#[repr(u16)]
pub enum Flags {
    #[error("read")]
    Read = 1 << 0,
    #[error("write")]
    Write = BASE << 1,
    #[error("exec")]
    Exec = 1 << 2 >> 1 << 1,
    #[error("all")]
    All = (1 << 3) | 1 << 4,
    #[error("compare")]
    // Comparisons and shifts side by side, which a parser that takes `<`
    // and `>` for generics would split. Clippy folds both `1 <= 2` and
    // `3 << 1 > 2` to `true` and calls the operands equal.
    #[allow(clippy::eq_op)]
    Compare = if 1 <= 2 && 3 << 1 > 2 { 64 } else { 0 },
}

#[test]
fn shift_discriminants_keep_their_values_and_messages() {
    let cases = [
        (Flags::Read, 1, "read"),
        (Flags::Write, 2, "write"),
        (Flags::Exec, 4, "exec"),
        (Flags::All, 24, "all"),
        (Flags::Compare, 64, "compare"),
    ];
    for (flag, value, message) in cases {
        assert_eq!(flag as u16, value);
        assert_eq!(flag.to_string(), message);
    }
}
