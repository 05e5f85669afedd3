// Building the model from the parsed item.
#include "derive/ast.h"

#include "base/opt.h"
#include "base/str.h"
#include "base/vec.h"
#include "derive/fmt.h"
#include "derive/generics.h"
#include "tokens/chars.h"

namespace fx {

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
  switch (kind) {
    case ContainerKind::Struct: return "struct";
    case ContainerKind::TupleStruct: return "tuple struct";
    case ContainerKind::UnitStruct: return "unit struct";
    case ContainerKind::StructVariant: return "struct variant";
    case ContainerKind::TupleVariant: return "tuple variant";
    case ContainerKind::UnitVariant: return "unit variant";
  }
  return "";
}

Result<Field> Field::from_parsed(uint32_t position, const tree::Field& field, const ParamsInScope& scope) {
  FX_TRY_ASSIGN(attrs, get(field.attrs));
  Field out;
  out.node = &field;
  out.attrs = move(attrs);
  // A tuple field is named by its position, at the call site.
  out.member = field.ident != nullptr ? MemberUnraw::named(IdentUnraw(*field.ident))
                                      : MemberUnraw::unnamed(position, Span::call_site());
  out.ty = &field.ty;
  out.uses_type_param = scope.intersects(field.ty);
  return out;
}

Result<Vec<Field>> Field::multiple_from_parsed(const tree::Fields& fields, const ParamsInScope& scope) {
  Vec<Field> out;
  out.reserve(fields.fields.size());
  uint32_t position = 0;
  for (const tree::Field& field : fields.fields) {
    FX_TRY_ASSIGN(built, Field::from_parsed(position++, field, scope));
    out.emplace_back(move(built));
  }
  return out;
}

Result<Variant> Variant::from_parsed(const tree::Variant& variant, const ParamsInScope& scope) {
  FX_TRY_ASSIGN(attrs, get(variant.attrs));
  FX_TRY_ASSIGN(fields, Field::multiple_from_parsed(variant.fields, scope));
  Variant out;
  out.node = &variant;
  out.attrs = move(attrs);
  out.ident = variant.ident;
  out.fields = move(fields);
  return out;
}

namespace ast_detail {

// Marks the field called `name`; `count_context` is the message's span for
// a name that a width or precision `name$` gives, or none for a name that
// the argument tokens give.
void mark_field_named(Vec<Field>& fields, Str name, const Span* count_context) {
  for (Field& field : fields) {
    if (!field.member.is_named() || field.member.ident().stripped() != name) continue;
    if (count_context == nullptr) {
      field.named_by_count_only = false;
    } else if (!field.named_in_args) {
      field.named_by_count_only = true;
      field.count_context = *count_context;
    }
    field.named_in_args = true;
  }
}

// Marks the named fields that an identifier of the message's explicit
// arguments names bare, at any depth (macro fragments included). The
// locals that `.name` shorthand was rewritten to are not the user's words
// and do not count. Over-counting (a named argument `code = ...`, a closure
// parameter) only keeps the field under its own name. A width or precision
// `name$` in the format string is left to the formatting macro, which
// captures the local of that name: such a name counts too.
void mark_fields_named_in_args(Vec<Field>& fields, const Display& display) {
  Str message = display.message_value;
  if (message.find('$') != Str::npos) {
    size_t pos = 0;
    while (pos < message.size()) {
      size_t len = 1;
      uint32_t c = utf8_decode(message, pos, len);
      if (!is_id_start(c)) {
        pos += len == 0 ? 1 : len;
        continue;
      }
      Str rest = message.substr(pos);
      Str name = take_ident(rest);
      pos += name.size();
      if (!rest.empty() && rest.front() == '$') mark_field_named(fields, name, &display.message_token.span);
    }
  }

  const Vec<Token>& tokens = display.arg_tokens.entries();
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (!t.is_ident()) continue;
    bool rewritten = false;
    for (const ShorthandLocal& local : display.arg_locals) rewritten = rewritten || local.entry == i;
    if (rewritten) continue;
    mark_field_named(fields, strip_raw_prefix(t.text), nullptr);
  }
}

}  // namespace ast_detail

Result<Struct> Struct::from_parsed(const tree::DeriveInput& item) {
  FX_TRY_ASSIGN(attrs, get(item.attrs));
  ParamsInScope scope(item.generics);
  FX_TRY_ASSIGN(fields, Field::multiple_from_parsed(item.fields, scope));
  if (attrs.display) {
    ast_detail::mark_fields_named_in_args(fields, *attrs.display);
    FX_TRY(expand_shorthand(*attrs.display, fields, container_kind_from_struct(item.fields)));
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
    FX_TRY_ASSIGN(variant, Variant::from_parsed(node, scope));
    ast_detail::inherit_display(variant.attrs, attrs);
    // An inherited message is rewritten against this variant's own fields.
    if (variant.attrs.display) {
      ast_detail::mark_fields_named_in_args(variant.fields, *variant.attrs.display);
      FX_TRY(expand_shorthand(*variant.attrs.display, variant.fields, container_kind_from_variant(node)));
    }
    variants.emplace_back(move(variant));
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
  Input out;
  switch (item.kind) {
    case tree::DeriveInput::Kind::Struct: {
      FX_TRY_ASSIGN(s, Struct::from_parsed(item));
      out.kind = Kind::Struct;
      out.struct_ = move(s);
      return out;
    }
    case tree::DeriveInput::Kind::Enum: {
      FX_TRY_ASSIGN(e, Enum::from_parsed(item));
      out.kind = Kind::Enum;
      out.enum_ = move(e);
      return out;
    }
    case tree::DeriveInput::Kind::Union: break;
  }
  return Diagnostic::over(item.tokens, "union as errors are not supported");
}

}  // namespace fx
