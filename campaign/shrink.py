"""Reduction of a failing item: re-check it alone, then apply small
simplifications (drop a variant, a field, a piece of the message, the macro
wrapping, generics, discriminants; plainer names and types) while the item
still fails with the same kind of failure."""

import copy
import re

import gen


def signature(text):
    import run

    return run.signature(text)


def check_one(checker, item, kind, edition, name):
    """The failure text of one item checked alone, or None when it passes."""
    if kind in ("valid", "nostd"):
        out = checker.check_valid([item], edition, name, [0])
    else:
        out = checker.check_misuse([item], edition, name, [0])
    return out.get(0)


def render(item, kind):
    if kind in ("valid", "nostd"):
        return gen.render_item(item, 0)
    text = gen.render_misuse(item, 0)
    return text.replace(gen.MARK_OPEN, "").replace(gen.MARK_CLOSE, "")


def reduce(checker, result, kind, index, text):
    items = {"valid": result["valid"], "nostd": result["nostd"], "misuse": result["bad"]}[kind]
    item = items[index]
    edition = result["edition"]
    name = "%s-reduce-%s-%d" % (result["name"], kind, index)
    failure = check_one(checker, item, kind, edition, name)
    if failure is None:
        return render(item, kind), "passes when checked alone; in the batch it failed with:\n" + text
    sig = signature(failure)
    if kind in ("valid", "nostd"):
        changed = True
        steps = 0
        while changed and steps < 400:
            changed = False
            for cand in candidates(item):
                steps += 1
                f = check_one(checker, cand, kind, edition, name)
                if f is not None and signature(f) == sig:
                    item, failure, changed = cand, f, True
                    break
    return "// edition %s\n%s" % (edition, render(item, kind)), failure


def containers(item):
    return [item.body] if item.kind == "struct" else item.variants


def remove_arg(m, j):
    argname = m.args[j][0]
    del m.args[j]
    segs = []
    for s in m.segments:
        if s[0] == "arg":
            if s[1] == j:
                continue
            if s[1] > j:
                s = ("arg", s[1] - 1, s[2])
        if s[0] == "named" and s[1] == argname:
            continue
        segs.append(s)
    m.segments = segs


def drop_field(c, k):
    c.fields.pop(k)
    if c.from_field is not None:
        c.from_field = None if c.from_field == k else c.from_field - (c.from_field > k)
    m = c.message
    if m is None:
        return
    m.segments = [s for s in m.segments if not (s[0] == "field" and s[1] == k)]
    m.segments = [("field", s[1] - 1, s[2]) if s[0] == "field" and s[1] > k else s for s in m.segments]
    j = 0
    while j < len(m.args):
        if re.search(r"\bgot%d\b" % k, m.args[j][2]):
            remove_arg(m, j)
        else:
            j += 1

    def down(mt):
        return "got%d" % (int(mt.group(1)) - (int(mt.group(1)) > k))

    def down_member(mt):
        n = int(mt.group(2))
        return "%s.%d" % (mt.group(1), n - (n > k))

    new = []
    for a in m.args:
        expr = a[1]
        if c.shape == "tuple":
            expr = re.sub(r"(^|[^\w.])\.(\d+)", down_member, expr)
        new.append((a[0], expr, re.sub(r"\bgot(\d+)\b", down, a[2])))
    m.args = new


def candidates(item):
    """Simpler versions of item, one change each, most shrinking first."""

    def variant(fn):
        new = copy.deepcopy(item)
        if fn(new) is False:
            return None
        return new

    edits = []
    if item.macro is not None:
        edits.append(lambda it: setattr(it, "macro", None))
        if item.macro == "message":
            edits.append(lambda it: setattr(it, "macro", "whole"))
    if item.kind == "enum" and len(item.variants) > 1:
        for k in range(len(item.variants)):
            edits.append(lambda it, k=k: it.variants.pop(k) and None)
    for ci, c in enumerate(containers(item)):
        # Widths and precisions refer to fields and arguments by position:
        # a message with them keeps its fields and arguments, and loses
        # whole segments only.
        counted = c.message is not None and any(s[0] == "wp" for s in c.message.segments)
        # Fields an enum's message names are every inheriting variant's.
        shared = item.kind == "enum" and getattr(item, "enum_template", None) is not None
        for k in range(len(c.fields)):
            if not counted and not shared:
                edits.append(lambda it, ci=ci, k=k: drop_field(containers(it)[ci], k))
        if c.message is not None:
            m = c.message
            for j in range(len(m.args)):
                if not counted:
                    edits.append(lambda it, ci=ci, j=j: remove_arg(containers(it)[ci].message, j))
            for j, s in enumerate(m.segments):
                if s[0] in ("text", "field", "wp") and not (s[0] == "wp" and s[2].counted()):
                    edits.append(lambda it, ci=ci, j=j: containers(it)[ci].message.segments.pop(j) and None)
                if s[0] not in ("text", "wp") and s[2]:
                    edits.append(lambda it, ci=ci, j=j: respec(containers(it)[ci].message, j))
            if m.raw:
                edits.append(lambda it, ci=ci: setattr(containers(it)[ci].message, "raw", False))
            if m.trailing_comma:
                edits.append(lambda it, ci=ci: setattr(containers(it)[ci].message, "trailing_comma", False))
        if c.discriminant is not None:
            edits.append(lambda it, ci=ci: setattr(containers(it)[ci], "discriminant", None))
        if c.fmt_fn and item.kind == "enum":
            edits.append(lambda it, ci=ci: to_message(containers(it)[ci]))
        for k, f in enumerate(c.fields):
            if shared or counted:
                break
            if f.name is not None and f.name != "f%d" % k and f.name != "source":
                edits.append(lambda it, ci=ci, k=k: rename(containers(it)[ci], k, "f%d" % k))
            if f.ty != "u8" and not f.is_source and "Backtrace" not in f.ty:
                edits.append(lambda it, ci=ci, k=k: retype(containers(it)[ci].fields[k]))
        if item.kind == "enum" and c.name != "V%d" % ci:
            edits.append(lambda it, ci=ci: setattr(containers(it)[ci], "name", "V%d" % ci))
    if item.repr:
        edits.append(lambda it: setattr(it, "repr", None))
    if item.consts:
        edits.append(lambda it: setattr(it, "consts", []))
    for j in range(len(item.where)):
        edits.append(lambda it, j=j: it.where.pop(j) and None)
    for j, p in enumerate(item.params):
        bare = {"lifetime": "'a", "type": re.match(r"\w+", p[1]).group(0), "const": "const N: usize"}[p[0]]
        if p[1] != bare:
            edits.append(lambda it, j=j, bare=bare: it.params.__setitem__(j, (it.params[j][0], bare, it.params[j][2])))
    if item.enum_message is not None:
        edits.append(lambda it: setattr(it, "enum_message", None))
    if item.allow:
        edits.append(lambda it: setattr(it, "allow", []))
    if item.name != "E":
        edits.append(lambda it: setattr(it, "name", "E"))
    for e in edits:
        new = variant(e)
        if new is not None:
            yield new


def respec(m, j):
    s = m.segments[j]
    m.segments[j] = (s[0], s[1], "")


def to_message(c):
    c.fmt_fn = None
    c.message = gen.Message()
    c.message.segments = [("text", "m")]


def rename(c, k, new):
    old = c.fields[k].name
    c.fields[k].name = new
    if c.message is not None:
        pat = re.compile(r"\." + re.escape(old) + r"(?![\w])")
        c.message.args = [(a[0], pat.sub("." + new, a[1]), a[2]) for a in c.message.args]


def retype(f):
    f.ty, f.value, f.traits = "u8", "1", list(gen.INT_TRAITS)
