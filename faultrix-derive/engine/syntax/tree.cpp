// Queries on syntax-tree nodes, and generics split into the three pieces
// an impl header writes: `impl<...> Trait for Type<...> where ...`.
#include "syntax/tree.h"

#include "tokens/str.h"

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

namespace tree_detail {

// `<`, then the parameters (lifetimes first, as Rust requires), `,`
// between them, `>`. The angle brackets keep the spans of the ones written.
template <class WriteParam>
TokenStream angle_list(const Generics& g, WriteParam write) {
  TokenStream out;
  Span lt = g.lt != nullptr ? g.lt->span : Span::call_site();
  Span gt = g.gt != nullptr ? g.gt->span : Span::call_site();
  out.punct('<', Spacing::Alone, lt);
  bool first = true;
  for (int pass = 0; pass < 2; ++pass) {
    for (const GenericParam& p : g.params) {
      bool lifetime = p.kind == GenericParam::Kind::Lifetime;
      if (lifetime != (pass == 0)) continue;
      if (!first) out.punct(',', Spacing::Alone);
      first = false;
      write(p, out);
    }
  }
  out.punct('>', Spacing::Alone, gt);
  return out;
}

void append_lifetime(const GenericParam& p, TokenStream& out) {
  out.punct('\'', Spacing::Joint, p.apostrophe->span);
  out.append_tree(p.ident);
}

void append_colon(const GenericParam& p, TokenStream& out) {
  out.punct(':', Spacing::Alone, p.colon != nullptr ? p.colon->span : Span::call_site());
}

// A parameter as an impl declares it: attributes, name, bounds or type; no
// default (an impl may not repeat one).
void impl_param(const GenericParam& p, TokenStream& out) {
  for (const Attribute& a : p.attrs) out.append(a.tokens());
  switch (p.kind) {
    case GenericParam::Kind::Lifetime:
      append_lifetime(p, out);
      if (!p.bounds.empty()) {
        append_colon(p, out);
        out.append(p.bounds);
      }
      break;
    case GenericParam::Kind::Type:
      out.append_tree(p.ident);
      if (!p.bounds.empty()) {
        append_colon(p, out);
        out.append(p.bounds);
      }
      break;
    case GenericParam::Kind::Const:
      if (p.const_token != nullptr) {
        out.append_tree(p.const_token);
      } else {
        out.ident("const", p.ident->span);
      }
      out.append_tree(p.ident);
      append_colon(p, out);
      if (p.const_type) out.append(p.const_type->tokens);
      break;
  }
}

// A parameter as a type's arguments name it: `'a`, `T`, `N`.
void ty_param(const GenericParam& p, TokenStream& out) {
  if (p.kind == GenericParam::Kind::Lifetime) {
    append_lifetime(p, out);
  } else {
    out.append_tree(p.ident);
  }
}

}  // namespace tree_detail

SplitGenerics split_for_impl(const Generics& generics) {
  SplitGenerics out;
  if (!generics.params.empty()) {
    out.impl_generics = tree_detail::angle_list(generics, tree_detail::impl_param);
    out.ty_generics = tree_detail::angle_list(generics, tree_detail::ty_param);
  }
  if (generics.where_clause && !generics.where_clause->predicates.empty()) {
    out.where_clause.append(generics.where_clause->tokens);
  }
  return out;
}

}  // namespace fx::tree
