// The runtime crate as generated code names it: the root installed for the
// call in progress, and the private module under it.
#include "derive/private.h"

namespace fx {

// Generated code reaches the runtime crate only through this module, which
// is not part of its API. The number is the version of that contract: when
// what generated code expects of the module changes incompatibly, the name
// changes with it, so a derive and a runtime crate of disagreeing versions
// fail with an unresolved path instead of compiling against the wrong
// items. Every template names the module as `#krate::#private`.
const char* const kPrivate = "__private21";

namespace {
// The root of the call in progress; null while none is installed or the
// item names none.
thread_local const TokenStream* g_crate_root = nullptr;
}  // namespace

CrateRootScope::CrateRootScope(const TokenStream* root) : previous_(g_crate_root) { g_crate_root = root; }

CrateRootScope::~CrateRootScope() { g_crate_root = previous_; }

TokenStream crate_root(Span span) {
  if (g_crate_root != nullptr) return *g_crate_root;
  TokenStream out;
  out.punct(':', Spacing::Joint, span);
  out.punct(':', Spacing::Alone, span);
  out.ident("faultrix", span);
  return out;
}

void private_token(TokenStream& out) { out.ident(kPrivate, Span::call_site()); }

TokenStream private_token() {
  TokenStream out;
  private_token(out);
  return out;
}

}  // namespace fx
