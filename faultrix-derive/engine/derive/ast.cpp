// Building the model from the parsed item.
#include "derive/ast.h"

#include "base/opt.h"
#include "base/str.h"
#include "base/vec.h"
#include "derive/fmt.h"
#include "derive/generics.h"

namespace fx {

// Tells expand_shorthand what shape the message's fields have when they belong to a struct;
// container_kind_from_variant does the same for an enum variant. A style that matches no case
// falls through to the unit kind.
ContainerKind container_kind_from_struct(const tree::Fields& fields) {
  switch (fields.style) {
    case tree::Fields::Style::Named: return ContainerKind::Struct;
    case tree::Fields::Style::Unnamed: return ContainerKind::TupleStruct;
    case tree::Fields::Style::Unit: return ContainerKind::UnitStruct;
  }
  return ContainerKind::UnitStruct;
}

ContainerKind container_kind_from_variant(const tree::Variant& variant) {
  switch (variant.fields.style) {
    case tree::Fields::Style::Named: return ContainerKind::StructVariant;
    case tree::Fields::Style::Unnamed: return ContainerKind::TupleVariant;
    case tree::Fields::Style::Unit: return ContainerKind::UnitVariant;
  }
  return ContainerKind::UnitVariant;
}

Str container_kind_text(ContainerKind kind) {
  // In the order of the enumeration.
  static constexpr Str kTexts[] = {"struct",         "tuple struct",  "unit struct",
                                   "struct variant", "tuple variant", "unit variant"};
  // The enumerator's value is the index, so TupleVariant, the fifth, reads entry 4, "tuple
  // variant". A new or moved ContainerKind needs its text at the same place.
  return kTexts[static_cast<size_t>(kind)];
}

// Attributes are read before any member is written, so a failure leaves the field
// default-constructed. The flags on how a message names the field keep their defaults, since that
// message belongs to the struct or variant and is handled after all its fields are read.
Status Field::from_parsed(uint32_t position, const tree::Field& field, const ParamsInScope& scope) {
  Result<Attrs> read = get(field.attrs);
  if (!read.ok()) return read.take_error();
  node = &field;
  attrs = move(read.value());
  // A tuple field is named by its position, at the call site.
  member = field.ident != nullptr ? MemberUnraw::named(IdentUnraw(*field.ident))
                                  : MemberUnraw::unnamed(position, Span::call_site());
  ty = &field.ty;
  uses_type_param = scope.intersects(field.ty);
  return {};
}

// Positions count from 0 in source order, so `(A, B)` yields members 0 and 1. The first field that
// fails ends the read, and the fields before it are dropped.
Result<Vec<Field>> Field::multiple_from_parsed(const tree::Fields& fields, const ParamsInScope& scope) {
  Vec<Field> out;
  out.reserve(fields.fields.size());
  uint32_t position = 0;
  for (const tree::Field& field : fields.fields) {
    FX_TRY(out.emplace_back().from_parsed(position++, field, scope));
  }
  return out;
}

Status Variant::from_parsed(const tree::Variant& variant, const ParamsInScope& scope) {
  Result<Attrs> read = get(variant.attrs);
  if (!read.ok()) return read.take_error();
  FX_TRY_ASSIGN(read_fields, Field::multiple_from_parsed(variant.fields, scope));
  // Nothing is stored until both the attributes and the fields have been read, so a failed variant
  // stays as it was. An error in the variant's own attributes is reported ahead of one in its
  // fields.
  node = &variant;
  attrs = move(read.value());
  ident = variant.ident;
  fields = move(read_fields);
  return {};
}

Result<Struct> Struct::from_parsed(const tree::DeriveInput& item) {
  FX_TRY_ASSIGN(attrs, get(item.attrs));
  ParamsInScope scope(item.generics);
  FX_TRY_ASSIGN(fields, Field::multiple_from_parsed(item.fields, scope));
  // This has to follow the reading of the fields, which both calls take, and precede the moves
  // below: `display` refers into `attrs`, so changes made through it travel into the result.
  if (attrs.display) {
    Display& display = *attrs.display;
    FX_TRY(expand_shorthand(display, mark_fields_named(fields, display), fields,
                            container_kind_from_struct(item.fields)));
  }
  Struct out;
  out.item = &item;
  out.attrs = move(attrs);
  out.ident = item.ident;
  out.generics = &item.generics;
  out.fields = move(fields);
  return out;
}

namespace ast_detail {

// A variant that states none of display, transparent and fmt takes the
// enum's three as the enum has them; one that states any keeps its own.
void inherit_display(Attrs& variant, const Attrs& enum_attrs) {
  // The three are taken as a set, so a variant marked transparent under an enum with a message
  // does not end up with both.
  if (variant.display || variant.transparent || variant.fmt) return;
  variant.display = enum_attrs.display;
  variant.transparent = enum_attrs.transparent;
  variant.fmt = enum_attrs.fmt;
}

}  // namespace ast_detail

Result<Enum> Enum::from_parsed(const tree::DeriveInput& item) {
  FX_TRY_ASSIGN(attrs, get(item.attrs));
  ParamsInScope scope(item.generics);
  Vec<Variant> variants;
  variants.reserve(item.variants.size());
  for (const tree::Variant& node : item.variants) {
    // Read in place: the list has room for every variant.
    Variant& variant = variants.emplace_back();
    FX_TRY(variant.from_parsed(node, scope));
    // Must come after from_parsed, which replaces the variant's attributes and would discard
    // anything inherited earlier.
    ast_detail::inherit_display(variant.attrs, attrs);
    // An inherited message is rewritten against this variant's own fields.
    if (variant.attrs.display) {
      Display& display = *variant.attrs.display;
      FX_TRY(expand_shorthand(display, mark_fields_named(variant.fields, display), variant.fields,
                              container_kind_from_variant(node)));
    }
  }
  Enum out;
  out.item = &item;
  out.attrs = move(attrs);
  out.ident = item.ident;
  out.generics = &item.generics;
  out.variants = move(variants);
  return out;
}

Result<Input> Input::from_parsed(const tree::DeriveInput& item) {
  // Tested before any attribute is read, so a union gets this error even if its attributes are
  // malformed too.
  if (item.kind == tree::DeriveInput::Kind::Union) {
    return Diagnostic::over(item.tokens, "union as errors are not supported");
  }
  // `kind` starts as Struct, so only the enum branch sets it; the one optional that is filled
  // matches it.
  Input out;
  if (item.kind == tree::DeriveInput::Kind::Struct) {
    FX_TRY_ASSIGN(s, Struct::from_parsed(item));
    out.struct_ = move(s);
  } else {
    FX_TRY_ASSIGN(e, Enum::from_parsed(item));
    out.kind = Kind::Enum;
    out.enum_ = move(e);
  }
  return out;
}

}  // namespace fx
