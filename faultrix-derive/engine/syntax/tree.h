// Syntax tree of a derive input.
//
// Nodes borrow from the input TokenStream (which outlives them): every node
// keeps the TokenRange it was parsed from, so diagnostics can cover it and
// generators can copy its tokens. The types live in `fx::tree` so that the
// derive's model (`fx::Field`, `fx::Variant`, ...) can use the plain names. Only what the derive reads is
// structured; the rest (bounds, discriminants, visibility) is kept as checked tokens.
#pragma once

#include "base/opt.h"
#include "base/str.h"
#include "base/vec.h"
#include "tokens/token.h"

namespace fx::tree {

struct Type;

// An outer attribute `#[path ...]`.
struct Attribute {
  enum class Style : uint8_t {
    Path,       // #[path]
    List,       // #[path(...)], #[path[...]], #[path{...}]
    NameValue,  // #[path = value]
  };
  const Token* pound = nullptr;    // the `#`
  const Token* bracket = nullptr;  // the `[...]` group
  TokenRange path;                 // tokens of the path, `::` included
  Style style = Style::Path;
  const Token* list = nullptr;  // List: the delimited group after the path
  const Token* eq = nullptr;    // NameValue: the `=`
  TokenRange value;             // NameValue: the tokens after `=`

  // Whole attribute, `#` to `]`.
  TokenRange tokens() const { return TokenRange{pound, bracket->next()}; }
  // True when the path is exactly one identifier `name` (no leading `::`, no
  // further segments, not raw).
  bool path_is(Str name) const;
};

// One argument inside `<...>` of a path segment.
struct GenericArgument {
  enum class Kind : uint8_t {
    Lifetime,    // 'a
    Type,        // T
    Const,       // 3, { N + 1 }, -1
    AssocType,   // Item = T (and Item<'a> = T)
    AssocConst,  // N = 3
    Constraint,  // Item: Bound
  };
  Kind kind = Kind::Type;
  TokenRange tokens;
  const Token* lifetime = nullptr;  // Lifetime: the identifier after `'`
  Type* type = nullptr;             // Type (and AssocType's value)
};

struct PathSegment {
  enum class Args : uint8_t { None, Angle, Paren };
  const Token* ident = nullptr;
  Args args_kind = Args::None;
  Vec<GenericArgument> args;  // Angle only; Paren arguments are skipped
  TokenRange tokens;
};

struct Path {
  bool leading_colon = false;
  Vec<PathSegment> segments;
  TokenRange tokens;
};

struct Type {
  enum class Kind : uint8_t {
    Path,         // a::B<C>, <Q as T>::N, Self
    Reference,    // &'a mut T
    Ptr,          // *const T
    Slice,        // [T]
    Array,        // [T; N]
    Tuple,        // (), (A, B)
    Paren,        // (T)
    TraitObject,  // dyn A + 'b, and bare `A + B` where allowed
    ImplTrait,    // impl A
    BareFn,       // for<'a> unsafe extern "C" fn(u8) -> u8
    Never,        // !
    Infer,        // _
    Macro,        // m!(...)
    Group,        // an invisible group from macro substitution, kept opaque
  };
  Kind kind = Kind::Path;
  TokenRange tokens;

  // Path: the optional qualified self `<Q as Trait>::...`, and the path
  // (for a qualified path, the segments after `>`, with `qself_position`
  // counting how many of the trait path's segments come before them, as in
  // syn: `<Q as a::b::Tr>::N` has qself Q, position 3, path a::b::Tr::N).
  Type* qself = nullptr;
  size_t qself_position = 0;
  Path path;

  // Reference: the lifetime's identifier (after `'`), if written.
  const Token* lifetime = nullptr;
  bool mutable_ = false;
  // Reference, Ptr, Slice, Array, Paren, Group: the element type.
  Type* elem = nullptr;
  // Tuple: the element types (in the arena, so that copying a type stays
  // shallow however deeply tuples nest).
  Vec<Type*> elems;
};

// What a type stands for with invisible groups (macro substitution of a
// `$t:ty` fragment) taken off, as rustc sees through them: the type itself
// when it is not grouped.
const Type& ungrouped(const Type& ty);

struct GenericParam {
  enum class Kind : uint8_t { Lifetime, Type, Const };
  Kind kind = Kind::Type;
  Vec<Attribute> attrs;
  // Type, Const: the identifier. Lifetime: the identifier after `'`, and
  // `apostrophe` is the `'`.
  const Token* ident = nullptr;
  const Token* apostrophe = nullptr;
  // Type: bounds after `:` (may be empty). Lifetime: the outlived lifetimes.
  TokenRange bounds;
  bool has_colon = false;
  // Const: the type after `:`.
  Type* const_type = nullptr;
  // Type, Const: the default after `=`, if any.
  TokenRange default_value;
  // Const: the `const` keyword. The `:` when has_colon, the `=` when a
  // default is written (null otherwise).
  const Token* const_token = nullptr;
  const Token* colon = nullptr;
  const Token* eq = nullptr;
  TokenRange tokens;  // whole parameter, attributes included
};

struct WhereClause {
  const Token* where = nullptr;
  Vec<TokenRange> predicates;
  bool trailing_comma = false;
  TokenRange tokens;  // `where` and everything up to the item body
};

struct Generics {
  const Token* lt = nullptr;  // `<`, null when the item has no parameter list
  const Token* gt = nullptr;  // `>`
  Vec<GenericParam> params;
  Opt<WhereClause> where_clause;

  bool has_type_params() const;
  bool has_lifetime_params() const;
};

struct Field {
  Vec<Attribute> attrs;
  TokenRange vis;
  const Token* ident = nullptr;  // null for a tuple field
  Type ty;
  TokenRange tokens;  // whole field, attributes included
};

struct Fields {
  enum class Style : uint8_t { Named, Unnamed, Unit };
  Style style = Style::Unit;
  const Token* group = nullptr;  // the `{...}` or `(...)` group, if any
  Vec<Field> fields;
};

struct Variant {
  Vec<Attribute> attrs;
  const Token* ident = nullptr;
  Fields fields;
  TokenRange discriminant;  // the expression after `=`, if any
  TokenRange tokens;        // whole variant, attributes included
};

struct DeriveInput {
  enum class Kind : uint8_t { Struct, Enum, Union };
  Vec<Attribute> attrs;
  TokenRange vis;
  Kind kind = Kind::Struct;
  const Token* keyword = nullptr;  // `struct`, `enum` or `union`
  const Token* ident = nullptr;
  Generics generics;
  Fields fields;          // Struct, Union (Union: always Named)
  Vec<Variant> variants;  // Enum
  TokenRange tokens;      // the whole item
};

}  // namespace fx::tree
