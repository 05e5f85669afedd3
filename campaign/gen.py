"""Random derive inputs for the rustc-checked campaign.

Every item is a small model (struct or enum, fields, messages, generics,
macro wrapping) that renders to one Rust module: the derived type, and for
valid items a #[test] that builds a value and compares its Display output
with format! on the same field values, checks source() and calls the From
impl. Misuse items carry one broken rule and the text the error must cover.

Everything is drawn from one random.Random, so a (seed, edition, index)
triple always gives the same item. Families of inputs can be left out by
name (SKIPPABLE), so a family the derive is known to get wrong can be
switched off without losing the rest.
"""

import copy
import random
import re

EDITIONS = ("2015", "2021", "2024")

# Families that --skip can leave out, with what each one covers.
SKIPPABLE = {
    "arg-width": "widths and precisions from fields and arguments (`{:w$}`, `{:.*}`, `{:>1$}`)",
    "enum-message": "enum-level messages with placeholders, and variants that override them",
    "fmt-generic": "#[error(fmt = path)] on generic enums, `Self::` paths, fmt on the enum",
    "macro-fragments": "messages as `$l:literal`, arguments and discriminants as `$e:expr` fragments",
    "generic-source": "sources whose type is a parameter, under #[from], #[source] or by name",
    "backtrace-source": "#[backtrace] on the source field",
    "backtrace-alias": "#[backtrace] on Box/Arc/Option forms and on type aliases of them",
    "many-segments": "messages of 12 to 60 segments",
    "no-std": "a crate of items built against the runtime without std",
    "auto-trait-source": "`dyn Error` sources with further auto traits (UnwindSafe, Unpin, ...)",
    "dot-field-macro": "`.field` format arguments that reach the derive through a macro",
    "formatter-field": "fields named like the formatter parameter (`__formatter`)",
    "backtrace-plain-field": "misuse: #[backtrace] on a field that is neither backtrace nor source",
    "deep-nesting": "format arguments nested hundreds or a thousand groups deep",
    "macro": "items wrapped in macro_rules! at all",
    "generics": "type, lifetime and const parameters",
    "discriminants": "explicit enum discriminants",
    "misuse": "misuse items",
    "scope-shadow": "fields named like a unit struct or const of the enclosing module",
    "misuse-2015": "misuse items in edition 2015",
    "soft-keyword-dot-field": "`.field` arguments for fields named by a later edition's keyword",
}

# Words reserved in each edition; a field may carry one only in raw form.
STRICT_KEYWORDS = (
    "as break const continue crate else enum extern false fn for if impl in let loop "
    "match mod move mut pub ref return static struct super trait true type unsafe use "
    "where while abstract become box do final macro override priv typeof unsized virtual yield"
).split()
KEYWORDS_2018 = ["async", "await", "dyn", "try"]
KEYWORDS_2024 = ["gen"]
# Words that cannot be raw identifiers at all.
NOT_RAW = {"crate", "self", "super", "Self", "_"}
# Plain field names, some of which look like what generated code uses.
PLAIN_NAMES = [
    "code", "path", "count", "kind", "value", "msg", "len", "f", "fmt", "formatter",
    "write", "self_", "__display_code", "__field0", "__pointer_x", "__private21", "_0",
    "_1", "_hidden", "display", "as_display", "error", "from", "backtrace_", "ok",
]
UPPER_NAMES = ["URL", "Code", "ID", "Kind"]
# Field names that are also names in scope (prelude variants).
PRELUDE_NAMES = ["None", "Some", "Ok", "Err"]
UNICODE_NAMES = ["größe", "ä", "ñandú", "名前", "値", "étage", "café_au_lait"]
TYPE_NAMES = [
    "Failure", "ParseError", "Bad", "Error", "Display", "Formatter", "Result",
    "Größe", "Ñandú", "Déjà", "Kind", "Source", "From", "Var", "AsDisplay", "E",
]
VARIANT_NAMES = [
    "Io", "Parse", "Other", "Missing", "Read", "Write", "Error", "Some", "None", "Ok",
    "Err", "Self_", "Über", "Ärger", "Display", "Source", "From", "Backtrace", "Unknown",
]


def keywords(edition):
    words = list(STRICT_KEYWORDS)
    if edition != "2015":
        words += KEYWORDS_2018
    if edition == "2024":
        words += KEYWORDS_2024
    return [w for w in words if w not in NOT_RAW]


def soft_keywords(edition):
    """Words that are plain identifiers in this edition but keywords in a later one."""
    if edition == "2015":
        return KEYWORDS_2018 + KEYWORDS_2024
    if edition == "2021":
        return KEYWORDS_2024
    return []


# Field types: (rust type, value expression, formatting traits it supports,
# whether it implements Error). Pointer is offered only by pointer types.
INT_TRAITS = ["Display", "Debug", "Octal", "LowerHex", "UpperHex", "Binary", "LowerExp", "UpperExp"]
PLAIN_TYPES = [
    ("u8", ["0", "7", "255"], INT_TRAITS),
    ("u32", ["0", "42", "4000000000"], INT_TRAITS),
    ("i64", ["-5", "0", "123456789"], INT_TRAITS),
    ("usize", ["3", "1024"], INT_TRAITS),
    ("f64", ["1.5", "-0.25", "1e10"], ["Display", "Debug", "LowerExp", "UpperExp"]),
    ("bool", ["true", "false"], ["Display", "Debug"]),
    ("char", ["'x'", "'é'", "'\\u{2068}'", "'\"'"], ["Display", "Debug"]),
    ("String", ['String::from("a\\tb")', 'String::from("ünï {x} }")', "String::new()"],
     ["Display", "Debug"]),
    ("&'static str", ['"static"', '"\\u{202e}rtl"', '"q\\"uote"'], ["Display", "Debug", "Pointer"]),
    ("Vec<u8>", ["vec![1, 2]", "Vec::new()"], ["Debug"]),
    ("Option<i32>", ["Some(-1)", "None"], ["Debug"]),
    ("(u8, char)", ["(1, 'z')"], ["Debug"]),
    ("[u16; 2]", ["[1, 2]"], ["Debug"]),
    ("Box<u8>", ["Box::new(9)"], ["Display", "Debug", "Pointer"]),
    ("::std::path::PathBuf", ['::std::path::PathBuf::from("/tmp/x y")'], ["Display", "Debug"]),
    ("::core::num::NonZeroU8", ["::core::num::NonZeroU8::new(5).unwrap()"],
     ["Display", "Debug", "Octal", "LowerHex", "UpperHex", "Binary"]),
]
# Types that need std (the rest are in core or alloc).
STD_ONLY_TYPES = {"::std::path::PathBuf"}
SPECS = {
    "Display": ["", ">8", "<5", "^7", "*^9", "-<4", ".2", "10"],
    "Debug": ["?", "#?", ">12?", ".1?"],
    "Octal": ["o", "#o", "08o"],
    "LowerHex": ["x", "#x", "08x", "#010x"],
    "UpperHex": ["X", "#X", "4X"],
    "Binary": ["b", "#b", "012b"],
    "LowerExp": ["e", ".3e", "08.3e"],
    "UpperExp": ["E", ".2E"],
    "Pointer": ["p"],
}


def lit_text(rng):
    """A piece of message text and its equivalent inside the expected literal.

    Both literals are written the same way: the derive must keep what rustc
    decodes from its literal, escapes included."""
    pieces = [
        "failed", " ", "at", ": ", "value", "ü", "日本", "🦀", "\\n", "\\t", "\\\\", "\\\"",
        "\\u{e9}", "\\u{2068}", "\\u{2069}", "\\u{202e}", "\\u{200f}", "\\x41", "{{", "}}",
        "{{}}", "'", "#", "%s", "\\0", "$", "\\\n    ",
    ]
    return "".join(rng.choice(pieces) for _ in range(rng.randint(0, 4)))


class Field:
    def __init__(self, name, ty, value, traits, attrs=(), is_source=False):
        self.name = name  # None for a tuple field
        self.ty = ty
        self.value = value
        self.traits = list(traits)
        self.attrs = list(attrs)
        self.is_source = is_source
        self.macro_ty = False  # type passed as a $t:ty fragment
        # How the test reaches the backtrace this field offers (a source's,
        # or its own), from a reference `{l}` to the field; None for none.
        self.reach = None


class Message:
    """#[error("...")]: a list of segments and extra arguments.

    A segment is ("text", s), ("field", index, spec), or ("arg", index, spec)
    for an implicit positional {} that takes the next extra argument, or
    ("named", argname, spec). Extra arguments are (name or None, derive
    expression, expected expression)."""

    def __init__(self):
        self.segments = []
        self.args = []
        self.trailing_comma = False
        self.raw = False


class Container:
    """A struct, or one enum variant."""

    def __init__(self, name, shape):
        self.name = name
        self.shape = shape  # "named", "tuple", "unit"
        self.fields = []
        self.attrs = []  # extra attribute texts
        self.message = None
        self.transparent = False
        self.fmt_fn = None  # (function name, format text) for #[error(fmt = ...)]
        self.discriminant = None
        self.from_field = None  # index of the #[from] field


class Item:
    def __init__(self, kind, name, edition):
        self.kind = kind  # "struct", "enum"
        self.name = name
        self.edition = edition
        self.params = []  # (kind, text, instantiation)
        self.where = []
        self.body = None  # Container for a struct
        self.variants = []
        self.enum_message = None  # inherited text-only message
        self.enum_transparent = False
        self.repr = None
        self.consts = []
        self.macro = None  # None, "whole", "types", "message"
        self.allow = []
        self.misuse = None  # (expected message or None for any, target text)
        self.extra_items = []
        self.families = set()
        self.nightly = False  # the test checks what `provide` offers
        self.nostd = False  # built against the runtime without std
        self.source_param = None  # ("type", "Cause...", instantiation, source kind)
        self.generic_from = False
        # An enum-level message with placeholders, or fmt function, over the
        # fields every inheriting variant starts with (a Container).
        self.enum_template = None


def ident_text(name):
    return name


def pick_field_name(rng, edition, taken, skip, families):
    while True:
        r = rng.random()
        if r < 0.15:
            name = "r#" + rng.choice(keywords(edition))
            families.add("raw")
        elif r < 0.22 and soft_keywords(edition):
            name = rng.choice(soft_keywords(edition))
        elif r < 0.32:
            name = rng.choice(UNICODE_NAMES)
        elif r < 0.38:
            name = rng.choice(UPPER_NAMES)
            families.add("upper")
        elif r < 0.39 and "scope-shadow" not in skip:
            name = rng.choice(PRELUDE_NAMES)
            families.add("scope-shadow")
        elif r < 0.40 and "formatter-field" not in skip:
            name = "__formatter"
            families.add("formatter-field")
        elif r < 0.45:
            name = "r#" + rng.choice(["kind", "value", "union", "auto", "code"])
        else:
            name = rng.choice(PLAIN_NAMES)
        key = name[2:] if name.startswith("r#") else name
        if key not in taken and key != "source":
            taken.add(key)
            return name


def field_ref(container, i):
    f = container.fields[i]
    return f.name if f.name is not None else str(i)


def plain_name(name):
    return name[2:] if name.startswith("r#") else name


def new_plain_field(rng, name, item=None):
    types = PLAIN_TYPES
    if item is not None and item.nostd:
        types = [t for t in PLAIN_TYPES if t[0] not in STD_ONLY_TYPES]
    ty, values, traits = rng.choice(types)
    return Field(name, ty, rng.choice(values), traits)


CONST_ARGS = [
    ("1 + 2", INT_TRAITS, True),
    ('"konst".len()', INT_TRAITS, True),
    ("[4usize, 9][1]", INT_TRAITS, True),
    ("(3, 'c').1", ["Display", "Debug"], False),
    ("-5i32", INT_TRAITS, False),
    ("2.5f32 * 2.0", ["Display", "Debug", "LowerExp"], False),
    ('"lit"', ["Display", "Debug"], False),
    ("::core::cmp::max(3usize, 11)", INT_TRAITS, True),
]
FILL_ALIGN = ["", ">", "<", "^", "*>", "-^", "é<", "_>", "0>"]
FLAGS = ["", "", "+", "#"]


class Spec:
    """A format spec whose width or precision may come from a field or an
    argument: (fill and alignment, flags, width, precision, trait letters).
    A width or precision is None, ("lit", n), ("field", index) for a usize
    field named `name$`, ("named", name), ("pos", index) for `N$`, or (for
    the precision) ("star", index) for `.*`, which takes the positional
    argument at that index."""

    def __init__(self, align, flags, width, prec, letters):
        self.align, self.flags, self.width, self.prec, self.letters = align, flags, width, prec, letters

    def derive_text(self, c):
        return self.align + self.flags + self._count(self.width, c) + (
            "." + self._count(self.prec, c) if self.prec else "") + self.letters

    @staticmethod
    def _count(src, c):
        if src is None:
            return ""
        kind, v = src
        if kind == "lit":
            return str(v)
        if kind == "field":
            return plain_name(c.fields[v].name) + "$"
        if kind == "named":
            return v + "$"
        if kind == "pos":
            return "%d$" % v
        return "*"

    def expected_text(self, counts):
        """The spec with every width and precision taken from the named
        arguments `counts` gives (one name per counted part, in order)."""
        names = iter(counts)
        w = "" if self.width is None else (str(self.width[1]) if self.width[0] == "lit" else next(names) + "$")
        p = ""
        if self.prec is not None:
            p = "." + (str(self.prec[1]) if self.prec[0] == "lit" else next(names) + "$")
        return self.align + self.flags + w + p + self.letters

    def counted(self):
        return [s for s in (self.width, self.prec) if s is not None and s[0] != "lit"]


def count_value(src, c, m):
    """The expected expression of a width or precision source (a usize)."""
    kind, v = src
    if kind == "field":
        return "*got%d" % v
    if kind == "named":
        return next(a[2] for a in m.args if a[0] == v)
    if kind == "pos":
        return [a for a in m.args if a[0] is None][v][2]
    return m.args[v][2]


def gen_message(rng, c, skip, families, item, many=None):
    """A message over container c's fields, with extra arguments."""
    m = Message()
    tuple_like = c.shape == "tuple"
    # In a tuple container, `{0}` and a positional argument together are
    # ambiguous: such a message names fields or takes positional
    # arguments, not both.
    positional_ok = not tuple_like or rng.random() < 0.4
    fields_ok = not tuple_like or not positional_ok
    if many is None:
        many = "many-segments" not in skip and rng.random() < 0.04
    n = rng.randint(12, 60) if many else rng.randint(0, 4)
    if many:
        families.add("many-segments")
    widths = "arg-width" not in skip and rng.random() < 0.3
    # Positional arguments that only give a width: appended after the
    # implicitly consumed ones, so that no `{}` takes them.
    count_only = []
    for _ in range(n):
        r = rng.random()
        if r < 0.35 or not c.fields and r < 0.6:
            m.segments.append(("text", lit_text(rng)))
            continue
        if r < 0.6 and c.fields and fields_ok:
            i = rng.randrange(len(c.fields))
            f = c.fields[i]
            if not f.traits:
                continue
            trait = rng.choice(f.traits)
            spec = rng.choice(SPECS[trait])
            if "PathBuf" in f.ty and trait == "Display":
                # A path shows through its display adapter, which only an
                # empty spec selects.
                spec = ""
            if widths and rng.random() < 0.5 and not ("PathBuf" in f.ty and trait == "Display"):
                spec = gen_spec(rng, c, m, item, trait, positional_ok, count_only, families,
                                star_ok=positional_ok)
                m.segments.append(("wp", ("field", i), spec))
            else:
                m.segments.append(("field", i, spec))
        elif r < 0.75 or not c.fields:
            # An argument that names no field.
            expr, traits, _ = rng.choice(CONST_ARGS)
            trait = rng.choice(traits)
            spec_text = rng.choice(SPECS[trait])
            named = not positional_ok or rng.random() < 0.4
            if named:
                argname = fresh_arg(m, c)
                m.args.append((argname, expr, expr))
                target = ("named", argname)
            else:
                target = None
            if widths and rng.random() < 0.5:
                spec = gen_spec(rng, c, m, item, trait, positional_ok, count_only, families, star_ok=not named)
                if target is None:
                    m.args.append((None, expr, expr))
                    target = ("arg", len(m.args) - 1)
                m.segments.append(("wp", target, spec))
            elif target is None:
                m.args.append((None, expr, expr))
                m.segments.append(("arg", len(m.args) - 1, spec_text))
            else:
                m.segments.append(("named", target[1], spec_text))
            families.add("const-arg")
        else:
            # An extra argument with .field shorthand.
            i = rng.randrange(len(c.fields))
            f = c.fields[i]
            if not f.traits:
                continue
            if f.name in soft_keywords(item.edition):
                if "soft-keyword-dot-field" in skip:
                    continue
                families.add("soft-keyword-dot-field")
            expr, expected = dot_expr(rng, c, i)
            spec = "" if "Display" in f.traits and "PathBuf" not in f.ty else "?"
            if re.search(r"\bT\b", f.ty):
                # Bounds are inferred for placeholders only: an argument
                # that formats a generic value needs its bound written.
                bound = "T: ::core::fmt::Display + ::core::fmt::Debug"
                if bound not in item.where:
                    item.where.append(bound)
            if re.search(r"\bCause\b", f.ty):
                continue
            if not positional_ok or rng.random() < 0.5 and not tuple_like:
                argname = "arg%d" % len(m.args)
                if rng.random() < 0.3:
                    argname = "__display_" + plain_name(f.name) if f.name else argname
                # A named argument is what a placeholder of its name
                # formats, field or not: keep it apart from field names the
                # message's placeholders may use.
                if any(a[0] == argname for a in m.args) or any(g.name == argname for g in c.fields):
                    argname = fresh_arg(m, c)
                m.args.append((argname, expr, expected))
                m.segments.append(("named", argname, spec))
            else:
                m.args.append((None, expr, expected))
                m.segments.append(("arg", len(m.args) - 1, spec))
            families.add("dot-field")
    # Width-only positional arguments go last; their `N$` index is known now.
    for seg_spec, part, expr, expected in count_only:
        m.args.append((None, expr, expected))
        index = sum(1 for a in m.args if a[0] is None) - 1
        if part == "width":
            seg_spec.width = ("pos", index)
        else:
            seg_spec.prec = ("pos", index)
    m.trailing_comma = bool(m.args) and rng.random() < 0.2
    m.raw = not any(s[0] == "text" for s in m.segments) and rng.random() < 0.3
    return m


def fresh_arg(m, c):
    k = len(m.args)
    while any(a[0] == "arg%d" % k for a in m.args) or any(plain_name(g.name or "") == "arg%d" % k
                                                           for g in c.fields):
        k += 1
    return "arg%d" % k


def usize_source(rng, c, m, item, positional_ok, count_only, seg_spec, part):
    """Where a width or precision comes from; may add a usize field or an
    argument. Returns the source, or None when it is to be filled in with
    a positional index at the end of the message."""
    r = rng.random()
    value = rng.choice([0, 1, 3, 7, 12])
    if r < 0.2:
        return ("lit", value)
    if r < 0.5 and c.shape == "named" and c.from_field is None and not c.transparent:
        # A usize field named by `name$`: one of the container's own, or a
        # new one (plain ASCII names only: the format spec's grammar).
        own = [i for i, f in enumerate(c.fields) if f.ty == "usize" and re.match(r"^[a-z]\w*$", f.name or "")
               and not f.name.startswith("__")]
        if own and rng.random() < 0.6:
            return ("field", rng.choice(own))
        taken = {plain_name(f.name) for f in c.fields if f.name}
        for name in ("width", "prec", "w", "digits", "pad"):
            if name not in taken and name not in soft_keywords(item.edition):
                c.fields.append(Field(name, "usize", str(value), INT_TRAITS))
                return ("field", len(c.fields) - 1)
    usize_dots = [i for i, f in enumerate(c.fields) if f.ty in ("usize", "String", "Vec<u8>", "&'static str")
                  and f.traits]
    if usize_dots and rng.random() < 0.5:
        i = rng.choice(usize_dots)
        member = c.fields[i].name if c.fields[i].name is not None else str(i)
        if c.fields[i].ty == "usize":
            expr, expected = "." + member, "*got%d" % i
        else:
            expr, expected = ".%s.len()" % member, "got%d.len()" % i
    else:
        expr = rng.choice([e for e, _, w in CONST_ARGS if w])
        expected = expr
    if not positional_ok or rng.random() < 0.5:
        name = fresh_arg(m, c)
        m.args.append((name, expr, expected))
        return ("named", name)
    count_only.append((seg_spec, part, expr, expected))
    return None


def gen_spec(rng, c, m, item, trait, positional_ok, count_only, families, star_ok=False):
    letters = {"Display": "", "Debug": "?", "Octal": "o", "LowerHex": "x",
               "UpperHex": "X", "Binary": "b", "LowerExp": "e", "UpperExp": "E", "Pointer": "p"}[trait]
    spec = Spec(rng.choice(FILL_ALIGN), rng.choice(FLAGS), None, None, letters)
    if spec.align.startswith("0"):
        spec.flags = ""
    parts = rng.choice([["width"], ["prec"], ["width", "prec"]])
    for part in parts:
        if part == "prec" and star_ok and positional_ok and rng.random() < 0.4:
            # `.*` takes the next positional argument as the precision,
            # before the value's own.
            expr = rng.choice([e for e, _, w in CONST_ARGS if w])
            m.args.append((None, expr, expr))
            spec.prec = ("star", len(m.args) - 1)
            continue
        src = usize_source(rng, c, m, item, positional_ok, count_only, spec, part)
        if src is not None:
            setattr(spec, "width" if part == "width" else "prec", src)
    families.add("arg-width")
    return spec


def dot_expr(rng, c, i):
    """A format argument using .field shorthand, and the same with the bound
    reference the test uses."""
    f = c.fields[i]
    member = f.name if f.name is not None else str(i)
    local = "got%d" % i
    forms = [("{d}", "{l}"), ("({d})", "({l})"), ("{{ {d} }}", "{{ {l} }}"), ("[{d}][0]", "[{l}][0]")]
    if f.ty in ("String", "Vec<u8>", "&'static str"):
        forms += [("{d}.len()", "{l}.len()"), ("{d}.len() + 1", "{l}.len() + 1")]
    if f.ty in ("u8", "u32", "usize"):
        forms += [("{d} / 1", "{l} / 1"), ("1 * {d}", "1 * {l}"), ("if true {{ {d} }} else {{ {d} }}",
                                                               "if true {{ {l} }} else {{ {l} }}")]
    if f.ty in ("(u8, char)",):
        forms += [("{d}.0", "{l}.0")]
    d, e = rng.choice(forms)
    return d.format(d="." + member), e.format(l=local)


# A backtrace field's forms: (type written, how the test reaches the
# Backtrace from a `&Type` local `{l}` when a value is present, whether the
# type is an Option, the value to store when present).
BACKTRACE_FORMS = {
    "plain": ("::std::backtrace::Backtrace", "&*{l}", False),
    "box": ("Box<::std::backtrace::Backtrace>", "&**{l}", False),
    "arc": ("::std::sync::Arc<::std::backtrace::Backtrace>", "&**{l}", False),
    "opt": ("Option<::std::backtrace::Backtrace>", "{l}.as_ref().unwrap()", True),
    "optbox": ("Option<Box<::std::backtrace::Backtrace>>", "&**{l}.as_ref().unwrap()", True),
    "optarc": ("Option<::std::sync::Arc<::std::backtrace::Backtrace>>", "&**{l}.as_ref().unwrap()", True),
}
BACKTRACE_VALUE = "::std::backtrace::Backtrace::disabled()"


def backtrace_value(form, present):
    if form in ("opt", "optbox", "optarc") and not present:
        return "None"
    inner = BACKTRACE_VALUE
    if form in ("box", "optbox"):
        inner = "Box::new(%s)" % inner
    elif form in ("arc", "optarc"):
        inner = "::std::sync::Arc::new(%s)" % inner
    return "Some(%s)" % inner if form.startswith("opt") else inner


def add_backtrace(rng, item, c, skip, families):
    """A backtrace field: by its type, or marked, in any form the runtime
    accepts, possibly through a type alias."""
    src = next((f for f in c.fields if f.is_source), None)
    if src is not None and "#[backtrace]" in src.attrs:
        # The source is the backtrace field: a second marked field would be
        # a duplicate, and beside #[from] no other field fits.
        if c.from_field is not None:
            return
        forms = ["plain"]
        marked = False
    elif "backtrace-alias" in skip:
        forms = ["plain", "opt"]
        marked = None
    else:
        forms = list(BACKTRACE_FORMS)
        marked = None
    form = rng.choice(forms)
    ty, reach, optional = BACKTRACE_FORMS[form]
    if marked is None:
        # The plain type is recognised by itself; any form may be marked.
        marked = form != "plain" or rng.random() < 0.3
    alias = None
    if marked and "backtrace-alias" not in skip and rng.random() < 0.35:
        # An alias hides the form from the derive: only the runtime can tell
        # an optional backtrace from a plain one.
        alias = "Trace%d" % len(item.extra_items)
        item.extra_items.append("pub type %s = %s;" % (alias, ty))
        families.add("backtrace-alias")
    name = None
    if c.shape == "named":
        name = rng.choice(["trace", "bt", "backtrace"]) if marked else "backtrace"
        if any(plain_name(f.name or "") == name for f in c.fields):
            return
    present = not optional or rng.random() < 0.6
    bt = Field(name, alias or ty, backtrace_value(form, present), [])
    bt.reach = reach if present else None
    if marked:
        bt.attrs.append("#[backtrace]")
    if form != "plain" or alias:
        families.add("backtrace-" + form)
    c.fields.append(bt)
    families.add("backtrace")
    # A field that looks like a backtrace but is neither marked nor of the
    # type Backtrace: plain data, never offered.
    if c.from_field is None and "backtrace-alias" not in skip and rng.random() < 0.15 and c.shape == "named":
        decoy = Field("spare", rng.choice(["Box<::std::backtrace::Backtrace>",
                                            "Option<::std::backtrace::Backtrace>"]), "", [])
        decoy.value = backtrace_value("box" if decoy.ty.startswith("Box") else "opt", True)
        if not any(plain_name(f.name or "") == "spare" for f in c.fields):
            c.fields.append(decoy)


def container_fields(rng, item, c, skip, families, allow_source=True):
    taken = set()
    n = 0 if c.shape == "unit" else rng.randint(1, 4)
    for i in range(n):
        name = None if c.shape == "tuple" else pick_field_name(rng, item.edition, taken, skip, families)
        c.fields.append(new_plain_field(rng, name, item))
    if c.shape != "unit" and allow_source and rng.random() < (0.5 if item.nightly else 0.4):
        add_source(rng, item, c, skip, families)
    if c.shape != "unit" and not item.nostd and rng.random() < (0.4 if item.nightly else 0.15):
        add_backtrace(rng, item, c, skip, families)


# Sources: (type, value, how the test reaches the backtrace the value
# provides from a `&Type` local `{l}`, or None when it provides none).
SOURCE_TYPES = [
    ("::std::io::Error", '::std::io::Error::other("disk")', None),
    ("std::num::ParseIntError", '"x".parse::<u8>().unwrap_err()', None),
    ("::core::fmt::Error", "::core::fmt::Error", None),
    ("Box<dyn std::error::Error + Send + Sync>", 'Box::from("boxed")', None),
    ("::std::string::FromUtf8Error", "String::from_utf8(vec![0xff]).unwrap_err()", None),
    # An error that provides a backtrace, and one behind `dyn Error`.
    ("crate::DeepTrace", "crate::DeepTrace::new()", "&{l}.backtrace"),
    ("Box<dyn std::error::Error + Send + Sync + 'static>", "boxed(crate::DeepTrace::new())",
     "&{l}.downcast_ref::<crate::DeepTrace>().unwrap().backtrace"),
]
NOSTD_SOURCE_TYPES = [
    ("::core::fmt::Error", "::core::fmt::Error", None),
    ("::core::num::ParseIntError", '"x".parse::<u8>().unwrap_err()', None),
    ("Box<dyn core::error::Error + Send + Sync>", 'Box::from("boxed")', None),
    ("::alloc::string::FromUtf8Error", "String::from_utf8(vec![0xff]).unwrap_err()", None),
]
# `dyn Error` with further auto traits, in any order.
AUTO_TRAIT_SOURCES = [
    "Box<dyn std::error::Error + Send + Sync + ::std::panic::UnwindSafe>",
    "Box<dyn std::panic::RefUnwindSafe + std::error::Error + Send + Sync + 'static>",
    "Box<dyn std::error::Error + Unpin + Send>",
    "Box<dyn std::error::Error + ::core::marker::Unpin + 'static>",
]
# What a generic source is instantiated with in the test.
GENERIC_SOURCES = [
    ("::core::fmt::Error", "::core::fmt::Error", None),
    ("::std::io::Error", '::std::io::Error::other("generic")', None),
    ("crate::DeepTrace", "crate::DeepTrace::new()", "&{l}.backtrace"),
]


def add_source(rng, item, c, skip, families):
    kinds = NOSTD_SOURCE_TYPES if item.nostd else SOURCE_TYPES
    ty, value, reach = rng.choice(kinds)
    generic = None
    if "generic-source" not in skip and "generics" not in skip and rng.random() < 0.25:
        # A source whose type is a parameter of the item, instantiated in the
        # test with a concrete error.
        if item.source_param is None:
            inst = GENERIC_SOURCES[0] if item.nostd else rng.choice(GENERIC_SOURCES)
            bound = rng.choice(["", ": ::core::fmt::Debug", ": 'static", ": ::core::error::Error + 'static"])
            item.source_param = ("type", "Cause%s" % bound, inst[0], inst)
        inst = item.source_param[3]
        form = rng.choice(["Cause", "Cause", "Box<Cause>"])
        ty = form
        value = inst[1] if form == "Cause" else "Box::new(%s)" % inst[1]
        reach = inst[2]
        generic = form
        families.add("generic-source")
    elif not item.nostd and "auto-trait-source" not in skip and rng.random() < 0.05:
        ty, value, reach = rng.choice(AUTO_TRAIT_SOURCES), "boxed(::core::fmt::Error)", None
        families.add("auto-trait-source")
    # One From impl per source type: Option<X> converts from X too, and a
    # generic one from any type. `dyn Error + 'static` is `dyn Error`.
    def same(t):
        return re.sub(r"^Option<(.*)>$", r"\1", t).replace(" + 'static", "")

    taken = {same(f.ty) for v in ([item.body] if item.body else item.variants)
             for f in v.fields if v.from_field is not None}
    optional = rng.random() < 0.2
    if value.startswith("boxed("):
        value = "Box::new(%s)" % value[len("boxed("):-1]
    if ty.startswith("Box<dyn"):
        # A value of the boxed trait-object type itself, as From takes it:
        # with two such From impls, a bare `Box::from(..)` would leave the
        # conversion's argument type open.
        value = "{ let b: %s = %s; b }" % (ty, value)
    src = Field(None, ty, value, ["Display", "Debug"], is_source=True)
    src.reach = reach
    if optional:
        src.ty = "Option<%s>" % ty
        src.value = "Some(%s)" % value
        src.traits = ["Debug"]
        if reach:
            src.reach = reach.replace("{l}", "{l}.as_ref().unwrap()")
    how = rng.choice(["source", "from", "named"] if c.shape == "named" else ["source", "from"])
    if how == "from" and (same(src.ty) in taken or same(ty) in taken or item.generic_from
                          or (generic and taken)):
        how = "source"
    if how == "from" and generic:
        item.generic_from = True
    if how == "named":
        src.name = "source"
    else:
        if c.shape == "named":
            src.name = rng.choice(["cause", "inner", "r#type", "e", "größe_"])
            if any(plain_name(f.name) == plain_name(src.name) for f in c.fields):
                src.name = "cause_"
        src.attrs.append("#[%s]" % how)
    if "backtrace-source" not in skip and not item.nostd and rng.random() < 0.3:
        # The source's own backtrace is the one to offer.
        src.attrs.append("#[backtrace]")
        families.add("backtrace-source")
    pos = rng.randint(0, len(c.fields))
    c.fields.insert(pos, src)
    families.add("source-" + how)
    if how == "from":
        # A #[from] field stands alone, apart from a backtrace.
        c.fields = [src]
        c.from_field = 0


def gen_generics(rng, item, c_list, families):
    """Adds type, lifetime and const parameters used by new fields."""
    # A variant that shares the enum's fmt function has exactly its fields.
    c_list = [c for c in c_list if not (getattr(c, "inherits", False) and item.enum_template.fmt_fn)]
    if rng.random() < 0.5:
        item.params.append(("lifetime", "'a", None))
        for c in c_list:
            if c.shape == "named" and c.from_field is None and rng.random() < 0.6:
                c.fields.append(Field("borrowed", "&'a str", '"lent"', ["Display", "Debug", "Pointer"]))
    if rng.random() < 0.7:
        bound = rng.choice(["", ": ::core::fmt::Debug", ": Clone + ::core::fmt::Debug", ": Send",
                            ": 'static"])
        default = " = u16" if rng.random() < 0.4 else ""
        item.params.append(("type", "T%s%s" % (bound, default), "u16"))
        for c in c_list:
            if c.shape != "unit" and c.from_field is None:
                ty = rng.choice(["T", "Box<T>", "Option<T>", "Vec<T>", "&'a T", "[T; 2]"])
                if "'a" in ty and not any(p[1] == "'a" for p in item.params):
                    ty = "T"
                value = {"T": "7u16", "Box<T>": "Box::new(7u16)", "Option<T>": "Some(7u16)",
                         "Vec<T>": "vec![7u16]", "&'a T": "&7u16", "[T; 2]": "[1u16, 2]"}[ty]
                traits = {"T": ["Display", "Debug", "LowerHex"], "Box<T>": ["Display", "Debug"],
                          "Option<T>": ["Debug"], "Vec<T>": ["Debug"], "&'a T": ["Debug"],
                          "[T; 2]": ["Debug"]}[ty]
                if ty in ("&'a T", "[T; 2]"):
                    # Not looked into by bound inference: the bound is written.
                    if "Debug" not in item.params[-1][1]:
                        item.where.append("T: ::core::fmt::Debug")
                name = None if c.shape == "tuple" else "generic"
                c.fields.append(Field(name, ty, value, traits))
        families.add("generics")
    if rng.random() < 0.4:
        default = " = 3" if rng.random() < 0.5 or any("=" in p[1] for p in item.params) else ""
        item.params.append(("const", "const N: usize%s" % default, "3"))
        for c in c_list:
            if c.shape == "named" and c.from_field is None and rng.random() < 0.7:
                c.fields.append(Field("array", "[u8; N]", "[1, 2, 3]", ["Debug"]))
    if item.params and rng.random() < 0.3:
        item.where.append("Self: Sized")
    # A declared parameter must be used by some field.
    used = " ".join(f.ty for c in c_list for f in c.fields)
    if item.enum_template is not None:
        used += " " + " ".join(f.ty for f in item.enum_template.fields)
    keep = []
    for p in item.params:
        token = {"lifetime": "'a", "type": "T", "const": "N"}[p[0]]
        if re.search(r"(?<![\w'])%s(?!\w)" % re.escape(token), used):
            keep.append(p)
    item.params = keep
    if not any(p[0] == "type" for p in item.params):
        item.where = [w for w in item.where if not w.startswith("T:")]
    if not item.params:
        item.where = []


def make_transparent(c):
    """Forwards Display and source to c's one field: a #[source] there is
    a misuse, and so is a #[backtrace] on a field that is no source then."""
    f = c.fields[0]
    f.attrs = [a for a in f.attrs if a != "#[source]"]
    if "#[from]" not in f.attrs and f.name != "source":
        f.attrs = [a for a in f.attrs if a != "#[backtrace]"]
    c.transparent = True


def enum_template(rng, item, skip, families):
    """An enum-level message with placeholders (or fmt function) over
    fields that every variant inheriting it starts with; the other variants
    override it with a message, fmt function or transparent forwarding."""
    shape = rng.choice(["named", "tuple"])
    t = Container("*", shape)
    taken = set()
    for _ in range(rng.randint(1, 2)):
        name = None if shape == "tuple" else pick_field_name(rng, item.edition, taken, skip, families)
        t.fields.append(new_plain_field(rng, name, item))
    if "fmt-generic" not in skip and rng.random() < 0.3:
        t.fmt_fn = rng.choice(["show_all", "Self::show_all"])
        families.add("enum-fmt")
    else:
        t.message = gen_message(rng, t, skip, families, item)
        families.add("enum-message")
    inheritors = [v for v in item.variants if v.from_field is None and rng.random() < 0.6]
    if not inheritors:
        inheritors = [v for v in item.variants if v.from_field is None][:1]
    if not inheritors:
        return
    names = {plain_name(f.name) for f in t.fields if f.name}
    for v in inheritors:
        own = v.fields if v.shape == shape and t.fmt_fn is None else []
        own = [f for f in own if not (f.name and plain_name(f.name) in names)]
        v.shape = shape
        v.fields = copy.deepcopy(t.fields) + own
        v.inherits = True
    item.enum_template = t


def gen_valid(rng, edition, skip, nightly=False, nostd=False):
    families = set()
    kind = "struct" if rng.random() < 0.45 else "enum"
    item = Item(kind, rng.choice(TYPE_NAMES), edition)
    item.families = families
    item.nightly = nightly
    item.nostd = nostd
    if kind == "struct":
        c = Container(item.name, rng.choice(["named", "named", "tuple", "unit"]))
        container_fields(rng, item, c, skip, families)
        item.body = c
        conts = [c]
    else:
        names = rng.sample(VARIANT_NAMES, rng.randint(0, 5))
        unit_only = rng.random() < 0.3
        for name in names:
            shape = "unit" if unit_only else rng.choice(["named", "tuple", "unit"])
            v = Container(name, shape)
            container_fields(rng, item, v, skip, families)
            item.variants.append(v)
        conts = item.variants
        if "enum-message" not in skip and item.variants and rng.random() < 0.2:
            enum_template(rng, item, skip, families)
    if "generics" not in skip and rng.random() < 0.35 and conts:
        gen_generics(rng, item, conts, families)
    if item.source_param is not None and any(re.search(r"\bCause\b", f.ty) for c in conts for f in c.fields):
        # After the lifetimes, before any parameter with a default.
        at = sum(1 for p in item.params if p[0] == "lifetime")
        item.params.insert(at, item.source_param[:3])
    t = item.enum_template
    if t is not None and t.fmt_fn and any(p[0] == "type" and p[1].startswith("T") for p in item.params) \
            and rng.random() < 0.6:
        # The enum's fmt function takes a generic field of every variant
        # that shares it.
        name = None if t.shape == "tuple" else "generic"
        if not any(plain_name(f.name or "") == "generic" for f in t.fields):
            for c in [t] + [v for v in item.variants if getattr(v, "inherits", False)]:
                c.fields.append(Field(name, "T", "7u16", ["Display", "Debug", "LowerHex"]))
            families.add("fmt-generic")
    if any(f.name and f.name in UPPER_NAMES + PRELUDE_NAMES for c in conts for f in c.fields):
        item.allow.append("non_snake_case")
    # Messages, transparent forwarding and fmt functions.
    if kind == "struct":
        c = item.body
        single_error = len(c.fields) == 1 and c.fields[0].is_source and not c.fields[0].ty.startswith("Option")
        if single_error and rng.random() < 0.5:
            make_transparent(c)
            families.add("transparent")
        elif rng.random() < 0.9 or item.params:
            c.message = gen_message(rng, c, skip, families, item)
        else:
            # No message: the user writes Display.
            item.extra_items.append(
                "impl ::core::fmt::Display for %s {\n    fn fmt(&self, f: &mut ::core::fmt::Formatter) "
                "-> ::core::fmt::Result {\n        f.write_str(\"manual\")\n    }\n}" % item.name)
    else:
        t = item.enum_template
        if t is None and rng.random() < 0.15 and item.variants:
            item.enum_message = lit_text(rng)
        for v in item.variants:
            single_error = len(v.fields) == 1 and v.fields[0].is_source and not v.fields[0].ty.startswith("Option")
            r = rng.random()
            if getattr(v, "inherits", False):
                continue
            if single_error and r < 0.4:
                make_transparent(v)
                families.add("transparent")
            elif r < 0.55 and (not item.params or "fmt-generic" not in skip):
                v.fmt_fn = "show_%s" % plain_name(v.name).lower()
                if rng.random() < 0.3 and "fmt-generic" not in skip:
                    v.fmt_fn = "Self::" + v.fmt_fn
                families.add("fmt")
                if item.params:
                    families.add("fmt-generic")
            elif item.enum_message is not None and r < 0.7:
                pass  # inherits the enum's message
            else:
                v.message = gen_message(rng, v, skip, families, item)
        if t is None and item.enum_message is None and item.variants and all(
                v.message is None and v.fmt_fn is None and not v.transparent for v in item.variants):
            item.variants[0].message = gen_message(rng, item.variants[0], skip, families, item)
        # Variants without any display where the enum has one would be a misuse.
        has_display = item.enum_message is not None or t is not None or any(
            v.message or v.fmt_fn for v in item.variants)
        if has_display:
            for v in item.variants:
                if v.message is None and v.fmt_fn is None and not v.transparent and item.enum_message is None \
                        and not getattr(v, "inherits", False):
                    v.message = gen_message(rng, v, skip, families, item)
        if "discriminants" not in skip and item.variants and rng.random() < 0.5:
            all_unit = all(v.shape == "unit" for v in item.variants)
            if all_unit or rng.random() < 0.5:
                item.repr = None if all_unit and rng.random() < 0.5 else "i64"
                gen_discriminants(rng, item)
                families.add("discriminants")
    fmt_bounds(item)
    if "scope-shadow" not in skip and rng.random() < 0.05:
        shadow_field(rng, item, conts, families)
    if "deep-nesting" not in skip and rng.random() < 0.01:
        deep_argument(rng, item, conts, families)
    if "macro" not in skip and rng.random() < 0.3:
        choices = ["whole", "types", "name"]
        msgs = [c for c in conts if c.message is not None]
        if msgs:
            choices.append("message")
        if "macro-fragments" not in skip:
            choices.append("fragments")
        item.macro = rng.choice(choices)
        if item.macro == "message" and any(m.message.args for m in msgs) and "dot-field-macro" in skip:
            item.macro = "types"
        if item.macro == "message" and any(m.message.args for m in msgs):
            families.add("dot-field-macro")
        families.add("macro-" + item.macro)
    return item


def type_param_names(item):
    return [re.match(r"\w+", p[1]).group(0) for p in item.params if p[0] == "type"]


def fmt_bounds(item):
    """A fmt function formats its fields with Debug; the derive infers no
    bound for it, so the item writes the bound on every type parameter a
    formatted field mentions."""
    conts = [item.body] if item.kind == "struct" else list(item.variants)
    if item.enum_template is not None and item.enum_template.fmt_fn:
        conts.append(item.enum_template)
    for c in conts:
        if not c.fmt_fn:
            continue
        for f in c.fields:
            if "Debug" not in f.traits:
                continue
            for name in type_param_names(item):
                bound = "%s: ::core::fmt::Debug" % name
                if re.search(r"\b%s\b" % name, f.ty) and bound not in item.where:
                    item.where.append(bound)


def shadow_field(rng, item, conts, families):
    """A field named like an item of the enclosing module."""
    for c in conts:
        if getattr(c, "inherits", False):
            # Its fields are the enum message's too.
            continue
        if c.shape == "named" and c.fields and not (c.message and c.message.args):
            f = c.fields[0]
            if f.is_source or f.name in ("backtrace", "trace", "borrowed", "generic", "array"):
                continue
            f.name = "Marker"
            item.extra_items.append("pub struct Marker;")
            if "non_snake_case" not in item.allow:
                item.allow.append("non_snake_case")
            families.add("scope-shadow")
            return


def deep_argument(rng, item, conts, families):
    for c in conts:
        if c.message is not None and c.fields and c.shape == "named":
            # rustc itself overflows its stack on parenthesised expressions
            # somewhere between 1,000 and 2,000 levels (in the generated
            # code and in the test's own format!); deeper input is the
            # engine tests' to check.
            depth = rng.choice([300, 1000])
            f = c.fields[0]
            if f.is_source or "Backtrace" in f.ty:
                continue
            expr = "(" * depth + "." + f.name + ")" * depth
            exp = "(" * depth + "got0" + ")" * depth
            c.message.args.append(("deep", expr, exp))
            c.message.segments.append(("named", "deep", "?"))
            families.add("deep-nesting")
            return


def rust_eval(op, a, b):
    if op == "+":
        return a + b
    if op == "-":
        return a - b
    if op == "*":
        return a * b
    if op == "/":
        return int(a / b)
    if op == "%":
        return a - b * int(a / b)
    if op == "<<":
        return a << b
    if op == ">>":
        return a >> b
    if op == "&":
        return a & b
    if op == "|":
        return a | b
    if op == "^":
        return a ^ b
    raise ValueError(op)


def gen_expr(rng, depth, consts):
    """A discriminant expression and its value (None when out of range)."""
    if depth <= 0 or rng.random() < 0.3:
        r = rng.random()
        if r < 0.6:
            v = rng.randint(0, 20)
            return str(v), v
        if r < 0.7:
            return "X", consts["X"]
        if r < 0.8:
            return "(::core::mem::size_of::<u16>() as %s)" % consts["ty"], 2
        if r < 0.85:
            return "{ let a = 2; a * 3 }", 6
        if r < 0.9:
            return "match 3 { 3 => 5, _ => 6 }", 5
        if r < 0.95:
            return "([0; 4].len() as %s)" % consts["ty"], 4
        return "(if 1 < 2 { 1 } else { 2 })", 1
    r = rng.random()
    if r < 0.1:
        e, v = gen_expr(rng, depth - 1, consts)
        return "(%s)" % e, v
    if r < 0.15:
        e, v = gen_expr(rng, depth - 1, consts)
        return "!(%s)" % e, ~v
    if r < 0.2:
        e, v = gen_expr(rng, depth - 1, consts)
        return "-(%s)" % e, -v
    if r < 0.25:
        a, va = gen_expr(rng, depth - 1, consts)
        b, vb = gen_expr(rng, depth - 1, consts)
        cmp = rng.choice(["<", ">", "<=", ">=", "==", "!="])
        val = {"<": va < vb, ">": va > vb, "<=": va <= vb, ">=": va >= vb, "==": va == vb,
               "!=": va != vb}[cmp]
        return "((%s %s %s) as %s)" % (a, cmp, b, consts["ty"]), int(val)
    op = rng.choice(["+", "-", "*", "/", "%", "<<", ">>", "&", "|", "^"])
    a, va = gen_expr(rng, depth - 1, consts)
    b, vb = gen_expr(rng, depth - 1, consts)
    # Operands are parenthesised: Rust's precedence need not be modelled.
    if op in ("/", "%") and vb == 0:
        return a, va
    if op in ("<<", ">>") and not 0 <= vb < 32:
        return a, va
    if op in ("/", "%") and (va < 0 or vb < 0):
        return a, va
    if op == "<<" and va < 0:
        return a, va
    return "(%s) %s (%s)" % (a, op, b) if rng.random() < 0.5 else "%s %s %s" % (
        paren(a), op, paren(b)), rust_eval(op, va, vb)


def paren(e):
    simple = e.replace("_", "").isalnum() or (e.startswith("(") and e.endswith(")") and balanced(e[1:-1]))
    return e if simple else "(%s)" % e


def balanced(s):
    d = 0
    for ch in s:
        d += ch == "("
        d -= ch == ")"
        if d < 0:
            return False
    return d == 0


def gen_discriminants(rng, item):
    ty = item.repr or "isize"
    consts = {"X": rng.randint(1, 5), "ty": ty}
    item.consts.append("pub const X: %s = %d;" % (ty, consts["X"]))
    used = set()
    for v in item.variants:
        if rng.random() < 0.3:
            continue
        for _ in range(20):
            e, val = gen_expr(rng, rng.randint(0, 3), consts)
            if val is not None and -(2 ** 31) < val < 2 ** 31 and val not in used:
                v.discriminant = (e, val)
                used.add(val)
                break
    # Implicit discriminants follow the previous one; keep them distinct.
    prev = None
    for v in item.variants:
        if v.discriminant is not None:
            prev = v.discriminant[1]
        else:
            prev = 0 if prev is None else prev + 1
            if prev in used and v.discriminant is None:
                v.discriminant = (str(max(used) + 1 + rng.randint(0, 3)), None)
                prev = int(v.discriminant[0])
                v.discriminant = (v.discriminant[0], prev)
            used.add(prev)
    if item.repr is None and not all(v.shape == "unit" for v in item.variants):
        item.repr = ty


# ---------------------------------------------------------------- rendering

def render_spec(spec):
    return ":" + spec if spec else ""


def message_literal(m, c, macro=False):
    parts = []
    for s in m.segments:
        if s[0] == "text":
            parts.append(s[1])
        elif s[0] == "field":
            parts.append("{%s%s}" % (plain_name(field_ref(c, s[1])), render_spec(s[2])))
        elif s[0] == "arg":
            parts.append("{%s}" % render_spec(s[2]))
        elif s[0] == "wp":
            kind, v = s[1]
            target = plain_name(field_ref(c, v)) if kind == "field" else "" if kind == "arg" else v
            parts.append("{%s:%s}" % (target, s[2].derive_text(c)))
        else:
            parts.append("{%s%s}" % (s[1], render_spec(s[2])))
    text = "".join(parts)
    if m.raw:
        return 'r#"%s"#' % text
    return '"%s"' % text


def message_args(m, frags=None):
    out = ""
    for name, expr, expected in sorted(m.args, key=lambda a: a[0] is not None):
        if frags is not None and expr == expected:
            # An argument that names no field, as an `$e:expr` fragment.
            frags.append(("$e%d:expr" % len(frags), expr))
            expr = frags[-1][0].split(":")[0]
        out += ", %s = %s" % (name, expr) if name else ", %s" % expr
    if m.trailing_comma:
        out += ","
    return out


def expected_format(m, c):
    """format!(...) arguments that print what the message must print."""
    parts = []
    args = []
    for s in m.segments:
        if s[0] == "text":
            parts.append(s[1])
            continue
        k = len(args)
        if s[0] == "field":
            f = c.fields[s[1]]
            local = "got%d" % s[1]
            spec = s[2]
            if spec.endswith("p"):
                value = "*" + local
            elif "PathBuf" in f.ty and not spec.endswith("?"):
                value = local + ".display()"
            else:
                value = local
        elif s[0] == "arg":
            value = m.args[s[1]][2]
            spec = s[2]
        elif s[0] == "wp":
            kind, v = s[1]
            if kind == "field":
                value = ("*got%d" if s[2].letters == "p" else "got%d") % v
            elif kind == "arg":
                value = m.args[v][2]
            else:
                value = next(a[2] for a in m.args if a[0] == v)
            # Widths and precisions as named arguments of their own: the
            # expected side does not depend on how `N$` and `.*` count.
            counts = []
            for src in s[2].counted():
                name = "e%d_%d" % (k, len(counts))
                args.append("%s = %s" % (name, count_value(src, c, m)))
                counts.append(name)
            args.append("e%d = %s" % (k, value))
            parts.append("{e%d:%s}" % (k, s[2].expected_text(counts)))
            continue
        else:
            value = next(a[2] for a in m.args if a[0] == s[1])
            spec = s[2]
        args.append("e%d = %s" % (k, value))
        parts.append("{e%d%s}" % (k, render_spec(spec)))
    text = "".join(parts)
    lit = ('r#"%s"#' % text) if m.raw else ('"%s"' % text)
    return "format!(%s%s)" % (lit, "".join(", " + a for a in args))


def render_fields(c, types=None, vis="pub "):
    out = []
    for i, f in enumerate(c.fields):
        attrs = " ".join(f.attrs)
        ty = types[i] if types else f.ty
        if c.shape == "named":
            out.append("%s %s%s: %s" % (attrs, vis, f.name, ty))
        else:
            out.append("%s %s%s" % (attrs, vis, ty))
    if c.shape == "named":
        return " {\n        " + ",\n        ".join(out) + ",\n    }"
    if c.shape == "tuple":
        return "(" + ", ".join(out) + ")"
    return ""


def display_attr(c, item, macro_message=None, frags=None):
    if c.transparent:
        return "#[error(transparent)]"
    if c.fmt_fn:
        return "#[error(fmt = %s)]" % c.fmt_fn
    if c.message is not None:
        if macro_message is not None:
            return "#[error(%s)]" % macro_message
        literal = message_literal(c.message, c)
        if frags is not None:
            # The message as a `$l:literal` fragment.
            frags.append(("$l%d:literal" % len(frags), literal))
            literal = frags[-1][0].split(":")[0]
        return "#[error(%s%s)]" % (literal, message_args(c.message, frags))
    return ""


def generics_text(item, instantiate=False):
    if not item.params:
        return ""
    if instantiate:
        args = [p[2] for p in item.params if p[0] != "lifetime"]
        return "::<%s>" % ", ".join(args) if args else ""
    return "<%s>" % ", ".join(p[1] for p in item.params)


def where_text(item):
    return (" where " + ", ".join(item.where)) if item.where else ""


def derive_path(item):
    return "::faultrix::Error" if item.edition == "2015" else "faultrix::Error"


def render_type(item, types=None, name=None, macro_message=None, frags=None):
    """The item's definition; types/name/message may be macro metavariables,
    and with `frags` every message, argument that names no field and
    discriminant is a fragment, recorded there as (declaration, value)."""
    name = name or item.name
    lines = ["#[derive(%s, Debug)]" % derive_path(item)]
    for a in item.allow:
        lines.append("#[allow(%s)]" % a)
    if item.repr:
        lines.append("#[repr(%s)]" % item.repr)
    tindex = 0
    if item.kind == "struct":
        c = item.body
        d = display_attr(c, item, macro_message, frags)
        if d:
            lines.append(d)
        ts = types[:len(c.fields)] if types else None
        body = render_fields(c, ts)
        head = "pub struct %s%s" % (name, generics_text(item))
        if c.shape == "named":
            lines.append(head + where_text(item) + body)
        else:
            lines.append(head + body + where_text(item) + ";")
    else:
        if item.enum_message is not None:
            lines.append('#[error("%s")]' % item.enum_message)
        if item.enum_template is not None:
            lines.append(display_attr(item.enum_template, item, None, frags))
        lines.append("pub enum %s%s%s {" % (name, generics_text(item), where_text(item)))
        for v in item.variants:
            d = display_attr(v, item, macro_message if v.message is not None else None, frags)
            ts = None
            if types:
                ts = types[tindex:tindex + len(v.fields)]
                tindex += len(v.fields)
            disc = " = %s" % v.discriminant[0] if v.discriminant else ""
            if v.discriminant and frags is not None:
                frags.append(("$d%d:expr" % len(frags), v.discriminant[0]))
                disc = " = " + frags[-1][0].split(":")[0]
            lines.append("    %s\n    %s%s%s," % (d, v.name, render_fields(v, ts, ""), disc))
        lines.append("}")
    return "\n".join(lines)


def render_item(item, index, test=True):
    """One module: the type, what it needs, and its test."""
    out = ["pub mod item%d {" % index]
    out.append("#![allow(unused_imports)]")
    out.extend(item.consts)
    out.extend(item.extra_items)
    conts = [item.body] if item.kind == "struct" else list(item.variants)
    if item.enum_template is not None and item.enum_template.fmt_fn:
        conts.append(item.enum_template)
    for c in conts:
        if c.fmt_fn:
            out.append(render_fmt_fn(item, c))
    if item.nostd:
        out.insert(2, "use ::alloc::{boxed::Box, format, string::{String, ToString}, vec, vec::Vec};")
    out.append(render_wrapped(item))
    if test:
        out.append(render_test(item))
    out.append("}")
    return edition_paths(item, "\n".join(out))


def param_decls(item, names=None):
    """The item's parameters as declared, without defaults; only those
    whose name is in `names` when given."""
    out = []
    for kind, text, _ in item.params:
        name = "'a" if kind == "lifetime" else "N" if kind == "const" else re.match(r"\w+", text).group(0)
        if names is not None and name not in names:
            continue
        out.append(text.split(" = ")[0])
    return out


def param_args(item):
    return [("'a" if p[0] == "lifetime" else "N" if p[0] == "const" else re.match(r"\w+", p[1]).group(0))
            for p in item.params]


def render_fmt_fn(item, c):
    """The function #[error(fmt = ...)] names: every field by reference,
    then the formatter; it prints the container's name and the fields that
    have Debug. A generic item's function is generic over the parameters
    its fields use, or an associated function (`Self::...`)."""
    params = ", ".join("v%d: &%s" % (i, f.ty) for i, f in enumerate(c.fields))
    fargs = "".join(", v%d" % i for i, f in enumerate(c.fields) if "Debug" in f.traits)
    fmt = "fmt {}" + " {:?}" * fargs.count(",")
    sep = ", " if params else ""
    fname = c.fmt_fn.replace("Self::", "")
    used = " ".join(f.ty for f in c.fields)
    names = [n for n in param_args(item) if re.search(r"(?<![\w'])%s(?!\w)" % re.escape(n), used)]
    generics = ""
    if not c.fmt_fn.startswith("Self::") and names:
        decls = []
        for d in param_decls(item, names):
            if not d.startswith("'") and not d.startswith("const "):
                d = re.match(r"\w+", d).group(0) + ": ::core::fmt::Debug"
            decls.append(d)
        generics = "<%s>" % ", ".join(decls)
    body = ("fn %s%s(%s%sf: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {\n"
            "    let _ = (%s);\n    write!(f, \"%s\", %s%s)\n}" % (
                fname, generics, params, sep, "".join("v%d, " % i for i in range(len(c.fields))),
                fmt, "\"" + c.name + "\"", fargs))
    if not c.fmt_fn.startswith("Self::"):
        return body
    decls = param_decls(item)
    args = param_args(item)
    return "impl%s %s%s%s {\n%s\n}" % ("<%s>" % ", ".join(decls) if decls else "", item.name,
                                       "<%s>" % ", ".join(args) if args else "", where_text(item), body)


def edition_paths(item, text):
    """Edition 2015 has no `::core` at the crate root: the user's own paths
    name std there (the derive's paths are its own business)."""
    if item.nostd:
        # A no_std crate has `core` at its root in every edition.
        return text
    return text.replace("::core::", "::std::") if item.edition == "2015" else text


def render_wrapped(item):
    if item.macro is None:
        return render_type(item)
    conts = [item.body] if item.kind == "struct" else item.variants
    if item.macro == "whole":
        return "macro_rules! make {\n    () => {\n%s\n    };\n}\nmake!();" % render_type(item)
    if item.macro == "name":
        return "macro_rules! make {\n    ($name:ident) => {\n%s\n    };\n}\nmake!(%s);" % (
            render_type(item, name="$name"), item.name)
    if item.macro == "types":
        tys = [f.ty for c in conts for f in c.fields]
        metas = ["$t%d" % i for i in range(len(tys))]
        pattern = ", ".join("%s:ty" % m for m in metas)
        return "macro_rules! make {\n    (%s) => {\n%s\n    };\n}\nmake!(%s);" % (
            pattern, render_type(item, types=metas), ", ".join(tys))
    if item.macro == "fragments":
        frags = []
        text = render_type(item, frags=frags)
        return "macro_rules! make {\n    (%s) => {\n%s\n    };\n}\nmake!(%s);" % (
            ", ".join(f[0] for f in frags), text, ", ".join(f[1] for f in frags))
    # message: every message goes through a token-tree fragment; one macro
    # per message would be heavy, so the macro takes them all in order.
    msgs = [c for c in conts if c.message is not None]
    metas = ["$($m%d:tt)*" % i for i in range(len(msgs))]
    pattern = " ; ".join("(%s)" % m for m in metas)
    text = render_type_with_messages(item, msgs)
    call = " ; ".join("(%s%s)" % (message_literal(c.message, c), message_args(c.message)) for c in msgs)
    return "macro_rules! make {\n    (%s) => {\n%s\n    };\n}\nmake!(%s);" % (pattern, text, call)


def render_type_with_messages(item, msgs):
    saved = [c.message for c in msgs]
    text = render_type(item)
    # Replace each rendered message attribute by its metavariable.
    for i, c in enumerate(msgs):
        attr = "#[error(%s%s)]" % (message_literal(c.message, c), message_args(c.message))
        text = text.replace(attr, "#[error($($m%d)*)]" % i, 1)
    del saved
    return text


def construct(item, c):
    """Expression building a value of container c."""
    path = item.name if item.kind == "struct" else "%s::%s" % (item.name, c.name)
    if c.shape == "named":
        return "%s { %s }" % (path, ", ".join("%s: %s" % (f.name, f.value) for f in c.fields))
    if c.shape == "tuple":
        return "%s(%s)" % (path, ", ".join(f.value for f in c.fields))
    return path


def pattern(item, c):
    path = item.name if item.kind == "struct" else "%s::%s" % (item.name, c.name)
    if c.shape == "named":
        return "%s { %s }" % (path, ", ".join("%s: got%d" % (f.name, i) for i, f in enumerate(c.fields)))
    if c.shape == "tuple":
        return "%s(%s)" % (path, ", ".join("got%d" % i for i in range(len(c.fields))))
    return path


def render_test(item):
    lines = ["#[test]", "fn display() {",
             "    use ::%s::error::Error as _;" % ("core" if item.nostd else "std")]
    conts = [item.body] if item.kind == "struct" else item.variants
    has_display = True
    for vi, c in enumerate(conts):
        lines.append("    {")
        lines.append("        let value: %s%s = %s;" % (item.name, full_args(item), construct(item, c)))
        binds = ", ".join("got%d" % i for i in range(len(c.fields)))
        lines.append("        #[allow(irrefutable_let_patterns, unused_variables)]")
        lines.append("        let %s = &value else { unreachable!() };" % pattern(item, c))
        if binds:
            lines.append("        let _ = (%s,);" % binds)
        shown = c
        if getattr(c, "inherits", False):
            # The enum's message or function, over the fields this variant
            # shares with it.
            shown = item.enum_template
        if c.transparent:
            expected = "format!(\"{}\", got0)"
        elif shown.fmt_fn:
            fargs = "".join(", got%d" % i for i, f in enumerate(shown.fields) if "Debug" in f.traits)
            expected = "format!(\"fmt {}%s\", \"%s\"%s)" % (" {:?}" * fargs.count(","), shown.name, fargs)
        elif shown.message is not None:
            expected = expected_format(shown.message, c)
        elif c.message is not None:
            expected = expected_format(c.message, c)
        elif item.enum_message is not None:
            expected = "format!(\"%s\")" % item.enum_message
        elif item.kind == "struct":
            expected = "\"manual\".to_string()"
        else:
            expected = None
        if expected and has_display:
            lines.append("        assert_eq!(value.to_string(), %s, \"variant %d\");" % (expected, vi))
        src = next((f for f in c.fields if f.is_source), None)
        if c.transparent:
            lines.append("        assert_eq!(value.source().map(|e| e.to_string()), "
                         "got0.source().map(|e| e.to_string()));")
        elif src is not None and (has_display or item.kind == "enum"):
            if expected or item.kind == "enum":
                lines.append("        assert!(value.source().is_some(), \"source of variant %d\");" % vi)
        elif has_display or item.kind == "enum":
            if expected or item.kind == "enum":
                lines.append("        assert!(value.source().is_none());")
        if c.from_field is not None and has_display:
            f = c.fields[c.from_field]
            inner = f.value[5:-1] if f.ty.startswith("Option<") else f.value
            lines.append("        let converted: %s%s = ::core::convert::From::from(%s);" % (
                item.name, full_args(item), inner))
            lines.append("        assert_eq!(converted.to_string(), value.to_string());")
        if item.nightly:
            reach = expected_provide(item, c)
            want = "None" if reach is None else "Some(%s as *const ::std::backtrace::Backtrace)" % reach
            lines.append("        let provided = ::faultrix::__private21::request_ref::<::std::backtrace::Backtrace>"
                         "(&value).map(|b| b as *const ::std::backtrace::Backtrace);")
            lines.append("        assert_eq!(provided, %s, \"provide of variant %d\");" % (want, vi))
        lines.append("    }")
    lines.append("}")
    return "\n".join(lines)


def is_backtrace_type(ty):
    """A path type whose last segment is Backtrace, without arguments."""
    return re.fullmatch(r"(::)?(\w+::)*Backtrace", ty) is not None


def backtrace_field(c):
    marked = [f for f in c.fields if "#[backtrace]" in f.attrs]
    if marked:
        return marked[0]
    return next((f for f in c.fields if is_backtrace_type(f.ty)), None)


def source_field(c):
    marked = [f for f in c.fields if "#[from]" in f.attrs or "#[source]" in f.attrs]
    if marked:
        return marked[0]
    return next((f for f in c.fields if f.name == "source"), None)


def expected_provide(item, c):
    """What `request_ref::<Backtrace>` finds on a value of container c, as
    an expression of type `&Backtrace` over the test's locals, or None.

    Only a container with a backtrace field (the first marked
    #[backtrace], else the first of type Backtrace) offers anything. A
    struct asks its source first and then offers its own backtrace, unless
    the source is that field. An enum variant does the same when its
    backtrace field is recognised by type; a marked backtrace field is the
    variant's own and is offered alone, and a marked source is only asked.
    The first value offered is the one found."""
    b = backtrace_field(c)
    if b is None:
        return None

    def reach(f):
        if f is None or f.reach is None:
            return None
        return f.reach.format(l="got%d" % c.fields.index(f))

    s = source_field(c)
    own, from_source = reach(b), reach(s)
    if s is b:
        return from_source
    if s is not None and (item.kind == "struct" or "#[backtrace]" not in b.attrs):
        return from_source or own
    return own


def full_args(item):
    args = ["'_" if p[0] == "lifetime" else p[2] for p in item.params]
    return "<%s>" % ", ".join(args) if args else ""


def generics_text_any(item):
    args = []
    for p in item.params:
        args.append("'_" if p[0] == "lifetime" else "_")
    return "<%s>" % ", ".join(args) if args else ""


# ----------------------------------------------------------------- misuse

MISUSES = [
    # (name, builder); each builder returns an item with .misuse set.
]


def misuse(fn):
    MISUSES.append((fn.__name__, fn))
    return fn


def base_struct(rng, edition, shape="named", nfields=2):
    item = Item("struct", rng.choice(TYPE_NAMES), edition)
    c = Container(item.name, shape)
    for i in range(nfields if shape != "unit" else 0):
        f = new_plain_field(rng, "f%d" % i if shape == "named" else None)
        c.fields.append(f)
    item.body = c
    return item, c


def base_enum(rng, edition, n=2):
    item = Item("enum", rng.choice(TYPE_NAMES), edition)
    for name in rng.sample(VARIANT_NAMES, n):
        v = Container(name, rng.choice(["named", "tuple", "unit"]))
        for i in range(0 if v.shape == "unit" else rng.randint(1, 2)):
            v.fields.append(new_plain_field(rng, "f%d" % i if v.shape == "named" else None))
        v.message = Message()
        v.message.segments = [("text", "m")]
        item.variants.append(v)
    return item


MARK_OPEN, MARK_CLOSE = "\x01", "\x02"


def mark(text):
    return MARK_OPEN + text + MARK_CLOSE


def io_field(name):
    return Field(name, "::std::io::Error", "::std::io::Error::other(\"x\")", ["Display"], is_source=True)


@misuse
def from_on_container(rng, edition):
    item, c = base_struct(rng, edition)
    c.message = simple_message()
    item.allow_attr = mark("#[from]")
    return item, "not expected here; the #[from] attribute belongs on a specific field"


@misuse
def source_on_variant(rng, edition):
    item = base_enum(rng, edition)
    item.variants[-1].attrs.append(mark("#[source]"))
    return item, "not expected here; the #[source] attribute belongs on a specific field"


@misuse
def backtrace_on_enum(rng, edition):
    item = base_enum(rng, edition)
    item.allow_attr = mark("#[backtrace]")
    return item, "not expected here; the #[backtrace] attribute belongs on a specific field"


@misuse
def transparent_and_message(rng, edition):
    item, c = base_struct(rng, edition, "tuple", 0)
    c.fields = [io_field(None)]
    c.transparent = True
    c.attrs.append(mark('#[error("both")]'))
    return item, "cannot have both #[error(transparent)] and a display attribute"


@misuse
def transparent_and_fmt(rng, edition):
    item = base_enum(rng, edition)
    v = item.variants[0]
    v.shape, v.fields, v.message, v.transparent = "tuple", [io_field(None)], None, True
    v.attrs.append(mark("#[error(fmt = ::core::fmt::Debug::fmt)]"))
    return item, "cannot have both #[error(transparent)] and #[error(fmt = ...)]"


@misuse
def fmt_and_message(rng, edition):
    item = base_enum(rng, edition)
    v = item.variants[0]
    v.message = None
    v.attrs.append(mark('#[error("text")]'))
    v.attrs.append("#[error(fmt = ::core::fmt::Debug::fmt)]")
    return item, "cannot have both #[error(fmt = ...)] and a format arguments attribute"


@misuse
def transparent_struct_fields(rng, edition):
    item, c = base_struct(rng, edition, rng.choice(["named", "tuple", "unit"]), 2)
    c.attrs.append(mark("#[error(transparent)]"))
    return item, "#[error(transparent)] requires exactly one field"


@misuse
def transparent_variant_fields(rng, edition):
    item = base_enum(rng, edition)
    v = item.variants[-1]
    v.message = None
    v.shape, v.fields = "unit", []
    v.whole_variant_marked = True
    v.attrs.append("#[error(transparent)]")
    return item, "#[error(transparent)] requires exactly one field"


@misuse
def transparent_struct_source(rng, edition):
    item, c = base_struct(rng, edition, "named", 0)
    f = io_field("inner")
    f.attrs.append(mark("#[source]"))
    c.fields = [f]
    c.transparent = True
    return item, "transparent error struct can't contain #[source]"


@misuse
def transparent_variant_source(rng, edition):
    item = base_enum(rng, edition)
    v = item.variants[0]
    f = io_field(None)
    f.attrs.append(mark("#[source]"))
    v.shape, v.fields, v.message, v.transparent = "tuple", [f], None, True
    return item, "transparent variant can't contain #[source]"


@misuse
def fmt_on_struct(rng, edition):
    item, c = base_struct(rng, edition)
    c.attrs.append(mark("#[error(fmt = ::core::fmt::Debug::fmt)]"))
    return item, "#[error(fmt = ...)] is only supported in enums; for a struct, handwrite your own Display impl"


def two_marked(rng, edition, attr, message, second_kind=None):
    item, c = base_struct(rng, edition, rng.choice(["named", "tuple"]), 0)
    c.message = simple_message()
    a = io_field("a" if c.shape == "named" else None)
    b = io_field("b" if c.shape == "named" else None)
    a.attrs.append(attr)
    b.attrs.append(mark(attr))
    c.fields = [a, b]
    return item, message


@misuse
def two_from_fields(rng, edition):
    return two_marked(rng, edition, "#[from]", "duplicate #[from] attribute")


@misuse
def two_source_fields(rng, edition):
    return two_marked(rng, edition, "#[source]", "duplicate #[source] attribute")


@misuse
def two_backtrace_fields(rng, edition):
    item, c = base_struct(rng, edition, "named", 0)
    c.message = simple_message()
    for name, m in (("a", False), ("b", True)):
        f = Field(name, "::std::backtrace::Backtrace", "", [])
        f.attrs.append(mark("#[backtrace]") if m else "#[backtrace]")
        c.fields.append(f)
    return item, "duplicate #[backtrace] attribute"


@misuse
def transparent_on_field(rng, edition):
    item, c = base_struct(rng, edition)
    c.message = simple_message()
    c.fields[0].attrs.append(mark("#[error(transparent)]"))
    return item, "#[error(transparent)] needs to go outside the enum or struct, not on an individual field"


@misuse
def from_not_source(rng, edition):
    item, c = base_struct(rng, edition, "named", 0)
    c.message = simple_message()
    a, b = io_field("a"), io_field("b")
    a.attrs.append(mark("#[from]"))
    b.attrs.append("#[source]")
    c.fields = [a, b] if rng.random() < 0.5 else [b, a]
    return item, "#[from] is only supported on the source field, not any other field"


@misuse
def from_with_other_fields(rng, edition):
    item, c = base_struct(rng, edition, rng.choice(["named", "tuple"]), 1)
    c.message = simple_message()
    f = io_field("inner" if c.shape == "named" else None)
    f.attrs.append(mark("#[from]"))
    if rng.random() < 0.4:
        # A backtrace beside the #[from] field leaves no room for a third.
        bt = Field("bt" if c.shape == "named" else None, "::std::backtrace::Backtrace", "", [])
        c.fields.insert(0, bt)
        f.ty = "::std::backtrace::Backtrace"
        f.is_source = False
        c.fields = [f, c.fields[-1]]
    else:
        c.fields.insert(rng.randint(0, 1), f)
    return item, "deriving From requires no fields other than source and backtrace"


@misuse
def borrowed_source(rng, edition):
    item, c = base_struct(rng, edition, "named", 0)
    c.message = simple_message()
    item.params.append(("lifetime", "'a", None))
    ty = rng.choice(["&'a ::std::io::Error", "Box<&'a ::std::io::Error>"])
    f = Field("cause", mark(ty), "", [])
    f.attrs.append(rng.choice(["#[source]", "#[from]"]))
    c.fields = [f]
    return item, ("non-static lifetimes are not allowed in the source of an error, because "
                  "std::error::Error requires the source is dyn Error + 'static")


@misuse
def message_on_field(rng, edition):
    item, c = base_struct(rng, edition)
    c.message = simple_message()
    c.fields[-1].attrs.append(mark(rng.choice(['#[error("x")]', "#[error(fmt = ::core::fmt::Debug::fmt)]"])))
    return item, "not expected here; the #[error(...)] attribute belongs on top of a struct or an enum variant"


@misuse
def missing_variant_display(rng, edition):
    item = base_enum(rng, edition, 3)
    v = item.variants[rng.randrange(3)]
    v.message = None
    v.whole_variant_marked = True
    return item, 'missing #[error("...")] display attribute'


@misuse
def duplicate_in_list(rng, edition):
    which = rng.choice(["source", "from", "backtrace", "message", "transparent", "fmt"])
    if which in ("source", "from", "backtrace"):
        item, c = base_struct(rng, edition, "named", 0)
        c.message = simple_message()
        f = io_field("e") if which != "backtrace" else Field("e", "::std::backtrace::Backtrace", "", [])
        f.attrs += ["#[%s]" % which, mark("#[%s]" % which)]
        c.fields = [f]
        return item, "duplicate #[%s] attribute" % which
    item = base_enum(rng, edition)
    v = item.variants[0]
    if which == "message":
        v.message = None
        v.attrs += ['#[error("first")]', mark('#[error("second")]')]
        return item, "only one #[error(...)] attribute is allowed"
    v.message = None
    if which == "transparent":
        v.shape, v.fields = "tuple", [io_field(None)]
        v.attrs += ["#[error(transparent)]", mark("#[error(transparent)]")]
        return item, "duplicate #[error(transparent)] attribute"
    v.attrs += ["#[error(fmt = ::core::fmt::Debug::fmt)]", mark("#[error(fmt = ::core::fmt::Debug::fmt)]")]
    return item, "duplicate #[error(fmt = ...)] attribute"


@misuse
def malformed_error(rng, edition):
    item = base_enum(rng, edition)
    v = item.variants[-1]
    v.message = None
    form = rng.choice(["bare", "eq", "empty", "literal"])
    if form == "bare":
        v.attrs.append("#[%s]" % mark("error"))
        return item, "expected attribute arguments in parentheses: #[error(...)]"
    if form == "eq":
        v.attrs.append('#[error %s "x"]' % mark("="))
        return item, "expected parentheses: #[error(...)]"
    if form == "empty":
        v.attrs.append("#[error(%s]" % mark(")"))
        return item, "unexpected end of input, expected one of: string literal, `transparent`, `fmt`"
    word = rng.choice(["123", "b\"x\"", "transparentx", "'c'", "transparnet", "fmtt", "formt"])
    v.attrs.append("#[error(%s)]" % mark(word))
    expected = "expected one of: string literal, `transparent`, `fmt`"
    # A word within an edit of a form's (two for the longer `transparent`)
    # is suggested.
    suggestion = {"transparentx": "transparent", "transparnet": "transparent", "fmtt": "fmt"}.get(word)
    if suggestion:
        expected += "; did you mean `%s`?" % suggestion
    return item, expected


@misuse
def malformed_source(rng, edition):
    item, c = base_struct(rng, edition, "named", 0)
    c.message = simple_message()
    f = io_field("e")
    f.attrs.append(rng.choice(["#[source%sx)]" % mark("("), "#[backtrace %s 1]" % mark("=")]))
    c.fields = [f]
    return item, "unexpected token in attribute"


@misuse
def ambiguous_positional(rng, edition):
    item, c = base_struct(rng, edition, "tuple", 2)
    c.message = None
    c.attrs.append('#[error("{0} {}", %s)]' % mark(rng.choice(["1", "\"x\"", "1 + 2"])))
    return item, ("ambiguous reference to positional arguments by number in a tuple struct; "
                  "change this to a named argument")


@misuse
def backtrace_plain_field(rng, edition):
    item, c = base_struct(rng, edition, "named", 1)
    c.message = simple_message()
    f = Field("code", "u8", "", [])
    # The type check is reported at the attribute's name: a where-clause
    # bound can be located at one token of the user's, not over `#[...]`.
    f.attrs.append("#[" + mark("backtrace") + "]")
    c.fields.append(f)
    return item, None


def simple_message():
    m = Message()
    m.segments = [("text", "broken")]
    return m


def gen_misuse(rng, edition, skip):
    while True:
        name, fn = rng.choice(MISUSES)
        if name == "backtrace_plain_field" and "backtrace-plain-field" in skip:
            continue
        item, message = fn(rng, edition)
        item.misuse = (name, message)
        item.families = {"misuse-" + name}
        return item


def render_misuse(item, index):
    """The misused item in a module; the marked text is what the error covers."""
    text = render_type(item)
    # Container-level attributes a builder asked for.
    extra = getattr(item, "allow_attr", None)
    if extra:
        text = text.replace(")]\n", ")]\n" + extra + "\n", 1)
    conts = [item.body] if item.kind == "struct" else item.variants
    for c in conts:
        if c.attrs:
            if item.kind == "struct":
                text = text.replace("pub struct ", "\n".join(c.attrs) + "\npub struct ", 1)
            else:
                text = text.replace("    %s%s" % (c.name, "" if c.shape == "unit" else ""),
                                    "    " + " ".join(c.attrs) + "\n    " + c.name, 1) \
                    if False else text
    if item.kind == "enum":
        lines = ["#[derive(%s, Debug)]" % derive_path(item)]
        if extra:
            lines.append(extra)
        lines.append("pub enum %s%s {" % (item.name, generics_text(item)))
        for v in item.variants:
            d = display_attr(v, item)
            body = " ".join(v.attrs + ([d] if d else [])) + " " + v.name + render_fields(v, None, "")
            if getattr(v, "whole_variant_marked", False):
                body = mark(body.strip())
            lines.append("    %s," % body)
        lines.append("}")
        text = "\n".join(lines)
    return edition_paths(item, "pub mod item%d {\n#![allow(unused_imports)]\n%s\n}" % (index, text))


def clone(item):
    return copy.deepcopy(item)


def make_items(seed, edition, count, skip, nightly=False):
    """The valid and misuse items of one batch crate: each list depends only
    on the arguments. With `nightly` the valid items also check what
    `provide` offers."""
    rng = random.Random("%s/%s%s" % (seed, edition, "/nightly" if nightly else ""))
    valid, bad = [], []
    for _ in range(count):
        valid.append(gen_valid(rng, edition, skip, nightly=nightly))
    if "misuse" not in skip and not (edition == "2015" and "misuse-2015" in skip):
        for _ in range(max(1, count // 4)):
            bad.append(gen_misuse(rng, edition, skip))
    return valid, bad


def make_nostd_items(seed, edition, count, skip):
    """The items of one batch's no_std crate (a quarter of `count`)."""
    if "no-std" in skip:
        return []
    rng = random.Random("%s/%s/nostd" % (seed, edition))
    return [gen_valid(rng, edition, skip, nostd=True) for _ in range(max(1, count // 4))]


# Items of the valid crates use it as a source that provides a backtrace.
DEEP_TRACE = """#[derive(::faultrix::Error, Debug)]
#[error("deep")]
pub struct DeepTrace {
    pub backtrace: ::std::backtrace::Backtrace,
}
impl DeepTrace {
    pub fn new() -> Self {
        DeepTrace { backtrace: ::std::backtrace::Backtrace::disabled() }
    }
}
"""
