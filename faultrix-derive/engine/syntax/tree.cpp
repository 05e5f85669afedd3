// Queries on syntax-tree nodes.
#include "syntax/tree.h"

#include "base/str.h"

namespace fx::tree {

bool Attribute::path_is(Str name) const {
  // One identifier token and nothing else; a raw identifier's text keeps
  // its `r#`, so it never equals a plain name.
  return !path.empty() && path.begin->next() == path.end && path.begin->is_ident(name);
}

const Type& ungrouped(const Type& ty) {
  const Type* t = &ty;
  while (t->kind == Type::Kind::Group && t->elem != nullptr) t = t->elem;
  return *t;
}

bool Generics::has_type_params() const {
  for (const GenericParam& p : params) {
    if (p.kind == GenericParam::Kind::Type) return true;
  }
  return false;
}

bool Generics::has_lifetime_params() const {
  for (const GenericParam& p : params) {
    if (p.kind == GenericParam::Kind::Lifetime) return true;
  }
  return false;
}

}  // namespace fx::tree
