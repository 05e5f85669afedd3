// Code generation for an enum.
#include <stdexcept>

#include "derive/expand.h"

namespace fx {

TokenStream impl_enum(const Enum& input) { throw std::logic_error("impl_enum not built yet"); }

}  // namespace fx
