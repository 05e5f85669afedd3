// Fallback expansion after a diagnostic.
#include "derive/fallback.h"

#include <stdexcept>

namespace fx::fallback {

TokenStream expand(const tree::DeriveInput& item, Diagnostic error) {
  throw std::logic_error("fallback::expand not built yet");
}

}  // namespace fx::fallback
