// The item's generics split for an impl header, and bound inference: which
// field types mention one of the item's type parameters, and the
// where-clause predicates a generated impl needs for the fields it uses.
#include "derive/generics.h"

#include "base/str.h"
#include "derive/expand.h"

namespace fx::generics_detail {

TokenStream tokens_of(const tree::Type& ty) {
  TokenStream out;
  out.append(ty.tokens);
  return out;
}

}  // namespace fx::generics_detail

namespace fx::generics_detail {

// `<`, then the parameters (lifetimes first, as Rust requires), `,`
// between them, `>`. The angle brackets keep the spans of the ones written.
template <class WriteParam>
TokenStream angle_list(const tree::Generics& g, WriteParam write) {
  TokenStream out;
  Span lt = g.lt != nullptr ? g.lt->span : Span::call_site();
  Span gt = g.gt != nullptr ? g.gt->span : Span::call_site();
  out.punct('<', Spacing::Alone, lt);
  bool first = true;
  for (int pass = 0; pass < 2; ++pass) {
    for (const tree::GenericParam& p : g.params) {
      bool lifetime = p.kind == tree::GenericParam::Kind::Lifetime;
      if (lifetime != (pass == 0)) continue;
      if (!first) out.punct(',', Spacing::Alone);
      first = false;
      write(p, out);
    }
  }
  out.punct('>', Spacing::Alone, gt);
  return out;
}

void append_lifetime(const tree::GenericParam& p, TokenStream& out) {
  out.punct('\'', Spacing::Joint, p.apostrophe->span);
  out.append_tree(p.ident);
}

void append_colon(const tree::GenericParam& p, TokenStream& out) {
  out.punct(':', Spacing::Alone, p.colon != nullptr ? p.colon->span : Span::call_site());
}

// A parameter as an impl declares it: attributes, name, bounds or type; no
// default (an impl may not repeat one).
void impl_param(const tree::GenericParam& p, TokenStream& out) {
  for (const tree::Attribute& a : p.attrs) out.append(a.tokens());
  switch (p.kind) {
    case tree::GenericParam::Kind::Lifetime:
      append_lifetime(p, out);
      if (!p.bounds.empty()) {
        append_colon(p, out);
        out.append(p.bounds);
      }
      break;
    case tree::GenericParam::Kind::Type:
      out.append_tree(p.ident);
      if (!p.bounds.empty()) {
        append_colon(p, out);
        out.append(p.bounds);
      }
      break;
    case tree::GenericParam::Kind::Const:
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
void ty_param(const tree::GenericParam& p, TokenStream& out) {
  if (p.kind == tree::GenericParam::Kind::Lifetime) {
    append_lifetime(p, out);
  } else {
    out.append_tree(p.ident);
  }
}

}  // namespace fx::generics_detail

namespace fx {

SplitGenerics split_for_impl(const tree::Generics& generics) {
  SplitGenerics out;
  if (!generics.params.empty()) {
    out.impl_generics = generics_detail::angle_list(generics, generics_detail::impl_param);
    out.ty_generics = generics_detail::angle_list(generics, generics_detail::ty_param);
  }
  if (generics.where_clause && !generics.where_clause->predicates.empty()) {
    out.where_clause.append(generics.where_clause->tokens);
  }
  return out;
}

ParamsInScope::ParamsInScope(const tree::Generics& generics) {
  for (const tree::GenericParam& param : generics.params) {
    if (param.kind == tree::GenericParam::Kind::Type && param.ident != nullptr) {
      // A type parameter declared `r#T` and a use written `T` name the same
      // parameter, so names are compared without the raw prefix.
      names_.push_back(strip_raw_prefix(param.ident->text));
    }
  }
}

bool ParamsInScope::intersects(const tree::Type& written) const {
  // Only path types are looked into, through the invisible groups of macro
  // substitution. A parameter that occurs behind a reference, or in a
  // tuple, array or trait object, is not a mention: the impl would not need
  // a bound on it. The walk keeps its own stack, so nesting costs heap.
  Vec<const tree::Type*> pending{&written};
  while (!pending.empty()) {
    const tree::Type& ty = tree::ungrouped(*pending.back());
    pending.pop_back();
    if (ty.kind != tree::Type::Kind::Path) continue;
    if (mentions(ty)) return true;
    if (ty.qself != nullptr) pending.push_back(ty.qself);
    for (const tree::PathSegment& segment : ty.path.segments) {
      if (segment.args_kind != tree::PathSegment::Args::Angle) continue;
      for (const tree::GenericArgument& arg : segment.args) {
        if (arg.kind == tree::GenericArgument::Kind::Type && arg.type != nullptr) pending.push_back(arg.type);
      }
    }
  }
  return false;
}

bool ParamsInScope::mentions(const tree::Type& ty) const {
  // `T` and `T::Assoc` mention T; `std::T` does not, and a first segment
  // with arguments cannot be a type parameter. A qualified path's first
  // segment is past its qualified self, which is looked into instead.
  if (ty.qself != nullptr || ty.path.segments.empty()) return false;
  const tree::PathSegment& first = ty.path.segments.front();
  if (ty.path.leading_colon || first.args_kind != tree::PathSegment::Args::None || first.ident == nullptr) {
    return false;
  }
  Str name = strip_raw_prefix(first.ident->text);
  for (Str param : names_) {
    if (param == name) return true;
  }
  return false;
}

void InferredBounds::insert(const TokenStream& ty, const TokenStream& bound) {
  String key = ty.text();
  size_t lo = 0;
  size_t hi = by_key_.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (entries_[by_key_[mid]].key < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == by_key_.size() || entries_[by_key_[lo]].key != key) {
    by_key_.insert(by_key_.begin() + static_cast<std::ptrdiff_t>(lo), static_cast<uint32_t>(entries_.size()));
    entries_.push_back(Entry{move(key), ty, {}});
  }
  Entry& entry = entries_[by_key_[lo]];
  // The same bound for the same type is written once; the first-inserted
  // tokens keep their spans.
  String text = bound.text();
  for (const Bound& known : entry.bounds) {
    if (known.text == text) return;
  }
  entry.bounds.push_back(Bound{move(text), bound});
}

void InferredBounds::insert(const tree::Type& ty, const TokenStream& bound) {
  insert(generics_detail::tokens_of(ty), bound);
}

void InferredBounds::insert(const TokenStream& ty, Trait bound) { insert(ty, trait_to_tokens(bound)); }

void InferredBounds::insert(const tree::Type& ty, Trait bound) {
  insert(generics_detail::tokens_of(ty), trait_to_tokens(bound));
}

TokenStream InferredBounds::augment_where_clause(const tree::Generics& generics) const {
  const tree::WhereClause* own = generics.where_clause ? &*generics.where_clause : nullptr;
  bool has_own = own != nullptr && !own->predicates.empty();
  TokenStream out;
  if (!has_own && entries_.empty()) return out;

  if (own != nullptr && own->where != nullptr) {
    out.append_tree(own->where);
  } else {
    out.ident("where");
  }
  bool first = true;
  if (has_own) {
    for (const TokenRange& predicate : own->predicates) {
      if (!first) out.punct(',', Spacing::Alone);
      out.append(predicate);
      first = false;
    }
  }
  for (const Entry& entry : entries_) {
    if (!first) out.punct(',', Spacing::Alone);
    first = false;
    out.append(entry.ty);
    out.punct(':', Spacing::Alone);
    for (size_t i = 0; i < entry.bounds.size(); ++i) {
      if (i != 0) out.punct('+', Spacing::Alone);
      out.append(entry.bounds[i].tokens);
    }
  }
  // The user's own trailing comma is kept when nothing follows it.
  if (has_own && entries_.empty() && own->trailing_comma) out.punct(',', Spacing::Alone);
  return out;
}

void insert_display_bounds(const Attrs& attrs, const Vec<Field>& fields, InferredBounds& bounds) {
  auto insert = [&](uint32_t index, Trait trait) {
    const Field& field = fields.at(index);
    if (field.uses_type_param) bounds.insert(*field.ty, trait);
  };
  if (attrs.display) {
    for (const auto& [index, trait] : attrs.display->formatted_fields) insert(index, trait);
  } else if (attrs.transparent) {
    insert(0, Trait::Display);
  }
}

}  // namespace fx
