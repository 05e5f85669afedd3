// Templates that read like the Rust they generate.
//
//   static constinit const LazyTemplate t(
//       "impl #impl_generics ::core::fmt::Display for #ty #ty_generics { #body }");
//   TokenStream out = t.expand({{"impl_generics", ig}, {"ty", ty}, ...}, span);
//
// A template is read once and expanded many times. It is written with the tokens generated code needs:
// identifiers, punctuation, lifetimes, integers, string literals and
// delimited groups (quote.cpp reads just these). `#name` is a placeholder filled with a copy of the
// named stream, tokens keeping their own spans; every token the template
// writes itself (groups included) takes the span passed to `expand`. `#`
// followed by anything other than an identifier (as in `#[allow(...)]`) is an
// ordinary `#`. A placeholder with no value, or a value no placeholder uses,
// is a programming error: `expand` throws InternalError so tests catch it.
//
// Generators keep theirs as `static constinit const LazyTemplate`, which
// costs nothing to initialize and reads its source at the first expansion.
#pragma once

#include <initializer_list>

#include "base/pair.h"
#include "base/str.h"
#include "base/vec.h"
#include "tokens/token.h"

namespace fx {

class Context;

struct Binding {
  Str name;
  const TokenStream* value;
  Binding(Str n, const TokenStream& v) : name(n), value(&v) {}
};

class Template {
 public:
  // Reads `source`; needs no installed Context. Throws InternalError when
  // the source is not made of the tokens above.
  explicit Template(Str source);
  ~Template();
  Template(Template&&) noexcept;
  Template& operator=(Template&&) noexcept;

  TokenStream expand(std::initializer_list<Binding> bindings, Span span = Span::call_site()) const;
  // Appends the expansion to `out`.
  void expand_into(TokenStream& out, std::initializer_list<Binding> bindings,
                   Span span = Span::call_site()) const;

 private:
  // The template's tokens; each placeholder is a `#` entry followed by an Ident
  // entry, recorded in `holes_` as (index of the `#`, name) in entry order.
  // Reads `source` into tokens_ and holes_ inside store_.
  void build(Str source);

  TokenStream tokens_;
  Vec<Pair<uint32_t, Str>> holes_;
  // The template's own context, owned: its arena holds the tokens and the
  // source text they view, independent of the per-call context.
  Context* store_ = nullptr;
};

// A template kept for the life of the process, as every generator keeps
// its own. It is constant-initialized from its source and has no
// destructor, so a function-local static of it needs no guard and no
// exit-time destructor at each place one is declared (which cost the
// engine's compile more than the expansions around them); the source is
// read into a Template at the first expansion, which may come from any
// thread. A source that does not read throws InternalError there.
class LazyTemplate {
 public:
  constexpr explicit LazyTemplate(const char* source) : source_(source) {}

  // As Template's.
  TokenStream expand(std::initializer_list<Binding> bindings, Span span = Span::call_site()) const;
  void expand_into(TokenStream& out, std::initializer_list<Binding> bindings,
                   Span span = Span::call_site()) const;

 private:
  const Template& read() const;

  const char* source_;
  // Set once, by whichever thread reads it first; never freed.
  mutable const Template* read_ = nullptr;
};

}  // namespace fx
