// The derive's model of the item: a struct or an enum, its variants and
// fields, with helper attributes read, members named and type-parameter use
// known. It borrows the parsed item, which outlives it.
#pragma once

#include <cstdint>

#include "base/opt.h"
#include "base/str.h"
#include "base/vec.h"
#include "derive/attr.h"
#include "derive/unraw.h"
#include "syntax/diagnostic.h"
#include "syntax/tree.h"

namespace fx {

class ParamsInScope;

enum class ContainerKind : uint8_t {
  Struct,
  TupleStruct,
  UnitStruct,
  StructVariant,
  TupleVariant,
  UnitVariant
};
ContainerKind container_kind_from_struct(const tree::Fields& fields);
ContainerKind container_kind_from_variant(const tree::Variant& variant);
Str container_kind_text(ContainerKind kind);

struct Field {
  const tree::Field* node = nullptr;
  Attrs attrs;
  MemberUnraw member;
  const tree::Type* ty = nullptr;
  bool uses_type_param = false;
  // Whether the explicit arguments of the message that applies to this
  // field's struct or variant name it bare (`code` in `"{}", code + 1`), or
  // a width or precision `code$` of its format string does: only then is a
  // named field bound under its own name (see field_local).
  bool named_in_args = false;
  // Whether only a width or precision `name$` names it. The formatting macro
  // captures such a name where the message is written, which a macro may
  // put apart from the fields: the binding then resolves at the message
  // (`count_context`, the message literal's span).
  bool named_by_count_only = false;
  Span count_context;

  // Reads the parsed field at `position` into this one, default-constructed.
  Status from_parsed(uint32_t position, const tree::Field& field, const ParamsInScope& scope);
  static Result<Vec<Field>> multiple_from_parsed(const tree::Fields& fields, const ParamsInScope& scope);

  // Field roles (prop.cpp).
  Span source_span() const;
  bool is_backtrace() const;
  // Validation (valid.cpp).
  Status validate() const;
};

struct Variant {
  const tree::Variant* node = nullptr;
  Attrs attrs;
  const Token* ident = nullptr;
  Vec<Field> fields;

  // Reads the parsed variant into this one, default-constructed.
  Status from_parsed(const tree::Variant& variant, const ParamsInScope& scope);

  // Field roles (prop.cpp).
  const Field* from_field() const;
  const Field* source_field() const;
  const Field* backtrace_field() const;
  const Field* distinct_backtrace_field() const;
  Status validate() const;
};

struct Struct {
  const tree::DeriveInput* item = nullptr;
  Attrs attrs;
  const Token* ident = nullptr;
  const tree::Generics* generics = nullptr;
  Vec<Field> fields;

  static Result<Struct> from_parsed(const tree::DeriveInput& item);

  const Field* from_field() const;
  const Field* source_field() const;
  const Field* backtrace_field() const;
  const Field* distinct_backtrace_field() const;
  Status validate() const;
};

struct Enum {
  const tree::DeriveInput* item = nullptr;
  Attrs attrs;
  const Token* ident = nullptr;
  const tree::Generics* generics = nullptr;
  Vec<Variant> variants;

  static Result<Enum> from_parsed(const tree::DeriveInput& item);

  bool has_source() const;
  bool has_display() const;
  bool has_backtrace() const;
  Status validate() const;
};

struct Input {
  enum class Kind : uint8_t { Struct, Enum } kind = Kind::Struct;
  Opt<Struct> struct_;
  Opt<Enum> enum_;

  // A union fails with "union as errors are not supported" over the item.
  static Result<Input> from_parsed(const tree::DeriveInput& item);
  Status validate() const;
};

}  // namespace fx
