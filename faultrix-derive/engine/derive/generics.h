// Generics in generated impls: the item's generics split for an impl
// header, and bound inference (which fields mention a type parameter, and
// the where clause predicates an impl needs for them).
#pragma once

#include <cstdint>

#include "base/str.h"
#include "base/vec.h"
#include "syntax/tree.h"
#include "tokens/token.h"

namespace fx {

enum class Trait : uint8_t;
struct Attrs;
struct Field;
class InferredBounds;

// The three pieces of generics as written around an impl header.
struct SplitGenerics {
  TokenStream impl_generics;  // `<'a, T: Bound, const N: usize>` (no defaults) or empty
  TokenStream ty_generics;    // `<'a, T, N>` or empty
  TokenStream where_clause;   // the item's where clause as written, or empty
                              // when absent or without predicates
};
SplitGenerics split_for_impl(const tree::Generics& generics);

// The names of an item's type parameters (lifetimes and const parameters
// are not in scope: they never need a trait bound).
class ParamsInScope {
 public:
  explicit ParamsInScope(const tree::Generics& generics);
  // Does the type mention a type parameter, looking only through path types
  // (and their qualified self and angle-bracketed type arguments).
  bool intersects(const tree::Type& ty) const;

 private:
  // Whether `ty` itself, not what it contains, is a mention.
  bool mentions(const tree::Type& ty) const;
  // In declaration order; an item declares few type parameters, so a name
  // is looked for among them one by one.
  Vec<Str> names_;
};

class InferredBounds {
 public:
  // Records `bound` for `ty`; a repeated (type, bound) is kept once and the
  // first-inserted tokens are the ones written. Keyed by text form.
  void insert(const TokenStream& ty, const TokenStream& bound);
  // Conveniences: a parsed type stands for its tokens, a Trait for its
  // "::core::fmt::<Name>" path.
  void insert(const tree::Type& ty, const TokenStream& bound);
  void insert(const TokenStream& ty, Trait bound);
  void insert(const tree::Type& ty, Trait bound);
  // The item's own where clause followed by one predicate per recorded type
  // in first-insertion order, bounds joined by `+`. Empty when there are no
  // predicates at all.
  TokenStream augment_where_clause(const tree::Generics& generics) const;

 private:
  // A bound with its text form, which tells a repeated bound.
  struct Bound {
    String text;
    TokenStream tokens;
  };
  struct Entry {
    String key;  // text form of the type
    TokenStream ty;
    // In first-insertion order. A type takes few bounds (one per trait the
    // derive can ask of it), so a repeat is found by looking at each.
    Vec<Bound> bounds;
  };
  // One entry per type, in first-insertion order.
  Vec<Entry> entries_;
  // Indices into entries_, sorted by key, for lookup.
  Vec<uint32_t> by_key_;
};

// The bounds a struct's or variant's Display asks of its generic field
// types (those that use a type parameter): each field its message formats,
// by the trait it is formatted with, or the one field a transparent
// container forwards to, by Display.
void insert_display_bounds(const Attrs& attrs, const Vec<Field>& fields, InferredBounds& bounds);

}  // namespace fx
