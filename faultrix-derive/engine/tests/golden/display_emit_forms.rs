// case: plain text
__formatter.write_str("plain text")

// case: escaped brace
::core::write!(__formatter, "a }} b")

// case: arguments
::core::write!(__formatter, "x", a.len(), b)

// case: one binding
match (x.as_display(),) {
    (__display_x,) => ::core::write!(__formatter, "{__display_x}")
}

// case: two bindings and an argument
match (b, _0.as_display(),) {
    (__field_b, __display0,) => ::core::write!(__formatter, "{__field_b:?} {__display0} {}", n)
}

// case: formats self
#[warn(unconditional_recursion)]
fn _fmt() {
    _fmt()
}
::core::write!(__formatter, "{self}")
