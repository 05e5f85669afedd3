// After a diagnostic: the compile error, then minimal impls of the error
// trait and Display, so later code using the type sees no further errors.
#pragma once

#include "base/str.h"
#include "syntax/diagnostic.h"
#include "syntax/tree.h"

namespace fx::fallback {

TokenStream expand(const tree::DeriveInput& item, Diagnostic error);

}  // namespace fx::fallback
