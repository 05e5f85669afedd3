// Code generation for a struct.
#include <stdexcept>

#include "derive/expand.h"

namespace fx {

TokenStream impl_struct(const Struct& input) { throw std::logic_error("impl_struct not built yet"); }

}  // namespace fx
