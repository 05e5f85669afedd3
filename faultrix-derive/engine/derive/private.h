// The runtime crate as generated code names it: its root and its private
// module.
#pragma once

#include "base/str.h"
#include "tokens/span.h"
#include "tokens/token.h"

namespace fx {

// "__private21": generated code reaches the runtime crate only through
// `<root>::__private21`, written `#krate::#private` in templates.
extern const char* const kPrivate;
// A call-site token of the module's name, for `#private`.
void private_token(TokenStream& out);
TokenStream private_token();

// The root of the runtime crate for one derive call: `::faultrix`, or the
// path an item names with #[faultrix(crate = path)] (a re-export of the
// crate, or the crate under another name). Installed by the driver for the
// call's lifetime, like the per-call context; the previous root comes back
// when the scope ends.
class CrateRootScope {
 public:
  // `root`: the path to write, which must outlive the scope; null for
  // `::faultrix`.
  explicit CrateRootScope(const TokenStream* root);
  ~CrateRootScope();
  CrateRootScope(const CrateRootScope&) = delete;
  CrateRootScope& operator=(const CrateRootScope&) = delete;

 private:
  const TokenStream* previous_;
};

// The installed root, for `#krate`. `::faultrix` is written at `span`, like
// the template tokens around it; a path the item names keeps its own tokens.
TokenStream crate_root(Span span = Span::call_site());

}  // namespace fx
