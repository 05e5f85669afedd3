// The runtime crate's module that generated code names.
#pragma once

#include "base/str.h"

namespace fx {

// "__private21": generated code reaches the runtime crate only through
// `::faultrix::__private21`, written `::faultrix::#private` in templates.
extern const char* const kPrivate;
// A call-site token of the module's name, for `#private`.
void private_token(TokenStream& out);
TokenStream private_token();

}  // namespace fx
