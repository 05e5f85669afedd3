// Where the helper attributes may stand and how they may be combined.
//
// Each rule is a check with its message at the place it is raised; the
// first rule broken, in a fixed order, is the only error reported. A
// diagnostic about an attribute covers it from `#` to `]`, one about a
// variant the whole variant, one about a field's type the type's tokens.
#include "derive/valid.h"

#include "base/fail.h"
#include "base/str.h"
#include "base/vec.h"
#include "derive/prop.h"

namespace fx {

namespace valid_detail {

Status at_attribute(const tree::Attribute* attr, const char* message) {
  return Diagnostic::over(attr->tokens(), message);
}

// A lifetime written as the identifier after its apostrophe. `'_` is not
// 'static, so an elided lifetime in a source counts as borrowed.
bool is_non_static(const Token* lifetime) { return lifetime != nullptr && lifetime->text != "static"; }

// Whether a trait object (`dyn Error + 'a`) is bounded by a lifetime other
// than 'static: a `'x` among its bounds, not inside generic arguments or a
// `for<...>` binder.
bool has_non_static_bound(const tree::Type& object) {
  int angle = 0;
  for (const Token* t = object.tokens.begin; t != object.tokens.end; t = t->next()) {
    if (t->is_punct('<')) {
      ++angle;
    } else if (t->is_punct('>')) {
      if (angle > 0) --angle;
    } else if (angle == 0 && t->is_punct('\'') && t->next() != object.tokens.end && t->next()->is_ident()) {
      if (is_non_static(t->next())) return true;
    }
  }
  return false;
}

// "`a`, `b` and `c`": the fields of a struct or variant, as the messages
// about a missing field list them.
String field_list(const Vec<Field>& fields) {
  String out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += i + 1 == fields.size() ? " and " : ", ";
    out += '`';
    out += fields[i].member.text();
    out += '`';
  }
  return out;
}

// "this struct" or "variant `Name`": what a message about a field names.
String container_name(const Token* variant) {
  if (variant == nullptr) return "this struct";
  String out = "variant `";
  out += variant->text;
  out += '`';
  return out;
}

// A `.name` or `.0` in a message's arguments stands for a field, and the
// derive knows the fields: one that names none is reported at the member,
// with the fields there are. `variant` is null for a struct.
Status check_argument_members(const Display& display, const Vec<Field>& fields, const Token* variant) {
  for (const ShorthandLocal& local : display.arg_locals) {
    bool found = false;
    for (const Field& field : fields) found = found || field.member == local.member;
    if (found) continue;
    String text = container_name(variant);
    text += " has no field `";
    text += local.member.text();
    text += '`';
    if (fields.empty()) {
      text += "; it has no fields";
    } else {
      text += "; its fields are ";
      text += field_list(fields);
    }
    return Diagnostic::at(display.arg_tokens.entries()[local.entry].span, move(text));
  }
  return {};
}

// A message on the enum serves every variant without one of its own. A
// placeholder in it that names a field of one variant is meant as that
// field in all of them: a variant without it is reported, by name. (A name
// that is no variant's field may be a constant in scope, and is left to the
// formatting macro.)
Status check_inherited_placeholders(const Enum& item, const Variant& variant) {
  if (!item.attrs.display || !variant.attrs.display) return {};
  if (variant.attrs.display->attr != item.attrs.display->attr) return {};
  for (const MemberUnraw& name : variant.attrs.display->unknown_names) {
    for (const Variant& other : item.variants) {
      bool has_it = false;
      for (const Field& field : other.fields) has_it = has_it || field.member == name;
      if (!has_it) continue;
      String text = container_name(variant.ident);
      text += " has no field `";
      text += name.text();
      text += "`, which the enum's message shows; give the variant a message of its own, or the field";
      return Diagnostic::at(variant.ident->span, move(text));
    }
  }
  return {};
}

}  // namespace valid_detail

using valid_detail::at_attribute;

bool contains_non_static_lifetime(const tree::Type& written) {
  // The walk keeps its own stack, so nesting costs heap.
  Vec<const tree::Type*> pending{&written};
  while (!pending.empty()) {
    const tree::Type& ty = *pending.back();
    pending.pop_back();
    if (ty.kind == tree::Type::Kind::Reference) {
      if (valid_detail::is_non_static(ty.lifetime)) return true;
      continue;
    }
    // A trait object carries its lifetime as a bound: `dyn Error + 'a`.
    if (ty.kind == tree::Type::Kind::TraitObject) {
      if (valid_detail::has_non_static_bound(ty)) return true;
      continue;
    }
    // Of a path, only the last segment's arguments can hold a borrow that
    // the source conversion would carry; earlier segments and a qualified
    // self are paths to the type, not parts of it.
    if (ty.kind != tree::Type::Kind::Path || ty.path.segments.empty()) continue;
    const tree::PathSegment& last = ty.path.segments.back();
    if (last.args_kind != tree::PathSegment::Args::Angle) continue;
    for (const tree::GenericArgument& arg : last.args) {
      if (arg.kind == tree::GenericArgument::Kind::Lifetime && valid_detail::is_non_static(arg.lifetime)) {
        return true;
      }
      if (arg.kind == tree::GenericArgument::Kind::Type && arg.type) pending.push_back(arg.type);
    }
  }
  return false;
}

// Attributes that only make sense on a field, and the display forms that
// exclude each other, on a struct, an enum or a variant.
Status check_non_field_attrs(const Attrs& attrs) {
  if (attrs.from) {
    return at_attribute(attrs.from->attr,
                        "not expected here; the #[from] attribute belongs on a specific field");
  }
  if (attrs.source) {
    return at_attribute(attrs.source->attr,
                        "not expected here; the #[source] attribute belongs on a specific field");
  }
  if (attrs.backtrace != nullptr) {
    return at_attribute(attrs.backtrace,
                        "not expected here; the #[backtrace] attribute belongs on a specific field");
  }
  // One node has one way to display itself: forwarding, a message, or a
  // function.
  if (attrs.transparent) {
    if (attrs.display) {
      return at_attribute(attrs.display->attr,
                          "cannot have both #[error(transparent)] and a display attribute");
    }
    if (attrs.fmt) {
      return at_attribute(attrs.fmt->attr, "cannot have both #[error(transparent)] and #[error(fmt = ...)]");
    }
  } else if (attrs.display && attrs.fmt) {
    return at_attribute(attrs.display->attr,
                        "cannot have both #[error(fmt = ...)] and a format arguments attribute");
  }
  return {};
}

// Rules across the fields of one struct or variant.
Status check_field_attrs(const Vec<Field>& fields) {
  const Field* from = nullptr;
  const Field* marked_source = nullptr;
  const Field* marked_backtrace = nullptr;
  for (const Field& field : fields) {
    if (field.attrs.from) {
      if (from != nullptr) return at_attribute(field.attrs.from->attr, "duplicate #[from] attribute");
      from = &field;
    }
    if (field.attrs.source) {
      if (marked_source != nullptr)
        return at_attribute(field.attrs.source->attr, "duplicate #[source] attribute");
      marked_source = &field;
    }
    if (field.attrs.backtrace != nullptr) {
      if (marked_backtrace != nullptr)
        return at_attribute(field.attrs.backtrace, "duplicate #[backtrace] attribute");
      marked_backtrace = &field;
    }
    if (field.attrs.transparent) {
      return at_attribute(
          field.attrs.transparent->attr,
          "#[error(transparent)] needs to go outside the enum or struct, not on an individual field");
    }
  }

  // The converted value becomes the source, so the two must be one field.
  if (from != nullptr && marked_source != nullptr && from->member != marked_source->member) {
    return at_attribute(from->attrs.from->attr,
                        "#[from] is only supported on the source field, not any other field");
  }

  // A `From` impl can fill the converted field and a captured backtrace,
  // and nothing else; a converted backtrace is the only backtrace it has.
  if (from != nullptr) {
    size_t allowed = 1;
    if (distinct_backtrace_field(backtrace_field(fields), from) != nullptr) ++allowed;
    if (fields.size() > allowed) {
      return at_attribute(from->attrs.from->attr,
                          "deriving From requires no fields other than source and backtrace");
    }
  }

  // The source is handed out as `dyn Error + 'static`, which a borrow
  // cannot be. A field that is the source only by its name is not checked.
  const Field* source = marked_source != nullptr ? marked_source : from;
  if (source != nullptr && contains_non_static_lifetime(*source->ty)) {
    return Diagnostic::over(source->ty->tokens,
                            "non-static lifetimes are not allowed in the source of an error, because "
                            "std::error::Error requires the source is dyn Error + 'static");
  }
  return {};
}

// The crate root is read from the item's own attributes alone, so one
// written anywhere else would be silently ignored.
Status check_no_crate_root(const Attrs& attrs) {
  if (attrs.faultrix == nullptr) return {};
  return at_attribute(
      attrs.faultrix,
      "not expected here; the #[faultrix(...)] attribute belongs on top of the struct or enum");
}

Status Field::validate() const {
  // A message or fmt function describes a whole error, not one field.
  const char* message =
      "not expected here; the #[error(...)] attribute belongs on top of a struct or an enum variant";
  if (attrs.display) return at_attribute(attrs.display->attr, message);
  if (attrs.fmt) return at_attribute(attrs.fmt->attr, message);
  return check_no_crate_root(attrs);
}

Status Struct::validate() const {
  FX_TRY(check_non_field_attrs(attrs));
  if (attrs.transparent) {
    // Forwarding needs exactly one thing to forward to.
    if (fields.size() != 1) {
      return at_attribute(attrs.transparent->attr, "#[error(transparent)] requires exactly one field");
    }
    for (const Field& field : fields) {
      if (field.attrs.source) {
        return at_attribute(field.attrs.source->attr, "transparent error struct can't contain #[source]");
      }
    }
  }
  // A struct has one Display, which the user can write as well as point to.
  if (attrs.fmt) {
    return at_attribute(
        attrs.fmt->attr,
        "#[error(fmt = ...)] is only supported in enums; for a struct, handwrite your own Display impl");
  }
  FX_TRY(check_field_attrs(fields));
  for (const Field& field : fields) FX_TRY(field.validate());
  if (attrs.display) FX_TRY(valid_detail::check_argument_members(*attrs.display, fields, nullptr));
  return {};
}

Status Variant::validate() const {
  FX_TRY(check_non_field_attrs(attrs));
  FX_TRY(check_no_crate_root(attrs));
  if (attrs.transparent) {
    // The attribute may have come from the enum, so the variant is what is
    // wrong, not the attribute.
    if (fields.size() != 1) {
      return Diagnostic::over(node->tokens, "#[error(transparent)] requires exactly one field");
    }
    for (const Field& field : fields) {
      if (field.attrs.source) {
        return at_attribute(field.attrs.source->attr, "transparent variant can't contain #[source]");
      }
    }
  }
  FX_TRY(check_field_attrs(fields));
  for (const Field& field : fields) FX_TRY(field.validate());
  if (attrs.display) FX_TRY(valid_detail::check_argument_members(*attrs.display, fields, ident));
  return {};
}

Status Enum::validate() const {
  FX_TRY(check_non_field_attrs(attrs));
  const bool display = has_display();
  for (const Variant& variant : variants) {
    FX_TRY(variant.validate());
    // Once the enum has a Display, every variant must say how it displays.
    if (display && !variant.attrs.display && !variant.attrs.transparent && !variant.attrs.fmt) {
      return Diagnostic::over(variant.node->tokens, "missing #[error(\"...\")] display attribute");
    }
    FX_TRY(valid_detail::check_inherited_placeholders(*this, variant));
  }
  return {};
}

Status Input::validate() const {
  // A model always holds the alternative its kind names; anything else is a
  // bug in model building, not a user error.
  if (kind == Kind::Struct && struct_) return struct_->validate();
  if (kind == Kind::Enum && enum_) return enum_->validate();
  internal_error("Input::validate: the model holds no item of its kind");
}

}  // namespace fx
