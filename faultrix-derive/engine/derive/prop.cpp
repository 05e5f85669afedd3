// Field roles: which field a `From` impl converts from, which is returned as
// the error's source, and which holds the backtrace; and what an enum as a
// whole has. Pure queries over the model; nothing here reports errors.
#include "derive/prop.h"

#include "base/str.h"
#include "base/vec.h"

namespace fx {

const Field* from_field(const Vec<Field>& fields) {
  for (const Field& field : fields) {
    if (field.attrs.from) return &field;
  }
  return nullptr;
}

const Field* source_field(const Vec<Field>& fields) {
  // An explicit #[source] or #[from] anywhere beats a field that is merely
  // named `source`; the earlier field wins whichever of the two it carries.
  for (const Field& field : fields) {
    if (field.attrs.from || field.attrs.source) return &field;
  }
  // Compared as written, so `r#source` opts out of the naming convention and
  // a tuple field never takes part.
  for (const Field& field : fields) {
    if (field.member.equals_written("source")) return &field;
  }
  return nullptr;
}

const Field* backtrace_field(const Vec<Field>& fields) {
  // An explicit #[backtrace] on a later field beats an earlier field whose
  // type merely looks like a backtrace.
  for (const Field& field : fields) {
    if (field.attrs.backtrace != nullptr) return &field;
  }
  for (const Field& field : fields) {
    if (field.is_backtrace()) return &field;
  }
  return nullptr;
}

const Field* distinct_backtrace_field(const Field* backtrace, const Field* from) {
  if (backtrace == nullptr) return nullptr;
  // A #[from] field that is also the backtrace is filled from the converted
  // value, not captured separately.
  if (from != nullptr && from->member == backtrace->member) return nullptr;
  return backtrace;
}

bool type_is_backtrace(const tree::Type& written) {
  // Only the last segment is looked at: any path ending in `Backtrace` counts
  // (also when a macro substituted it), a reference, a parenthesised type or
  // an alias under another name does not.
  const tree::Type& ty = tree::ungrouped(written);
  if (ty.kind != tree::Type::Kind::Path) return false;
  if (ty.path.segments.empty()) return false;
  const tree::PathSegment& last = ty.path.segments.back();
  return last.ident != nullptr && last.ident->is_ident("Backtrace") &&
         last.args_kind == tree::PathSegment::Args::None;
}

Span Field::source_span() const {
  if (attrs.source) return attrs.source->span;
  if (attrs.from) return attrs.from->span;
  return member.span();
}

bool Field::is_backtrace() const { return ty != nullptr && type_is_backtrace(*ty); }

const Field* Variant::from_field() const { return fx::from_field(fields); }
const Field* Variant::source_field() const { return fx::source_field(fields); }
const Field* Variant::backtrace_field() const { return fx::backtrace_field(fields); }
const Field* Variant::distinct_backtrace_field() const {
  return fx::distinct_backtrace_field(backtrace_field(), from_field());
}

const Field* Struct::from_field() const { return fx::from_field(fields); }
const Field* Struct::source_field() const { return fx::source_field(fields); }
const Field* Struct::backtrace_field() const { return fx::backtrace_field(fields); }
const Field* Struct::distinct_backtrace_field() const {
  return fx::distinct_backtrace_field(backtrace_field(), from_field());
}

bool Enum::has_source() const {
  for (const Variant& variant : variants) {
    if (variant.source_field() != nullptr || variant.attrs.transparent) return true;
  }
  return false;
}

bool Enum::has_display() const {
  if (attrs.display || attrs.transparent || attrs.fmt) return true;
  for (const Variant& variant : variants) {
    if (variant.attrs.display || variant.attrs.fmt) return true;
  }
  // All-transparent enums forward Display; so, vacuously, does an enum
  // without variants, whose Display can never be called.
  for (const Variant& variant : variants) {
    if (!variant.attrs.transparent) return false;
  }
  return true;
}

bool Enum::has_backtrace() const {
  for (const Variant& variant : variants) {
    if (variant.backtrace_field() != nullptr) return true;
  }
  return false;
}

}  // namespace fx
