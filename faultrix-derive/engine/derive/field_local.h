// The local each field of a struct or variant is bound to: what the field
// pattern binds, what a message's placeholders and `.name` shorthand refer
// to, and what the generators pass on.
#pragma once

#include "base/str.h"
#include "derive/ast.h"
#include "tokens/span.h"

namespace fx {

// Whether the field is bound to an internal local ("__self_" + its name, at
// the mixed site) rather than under its own name: every named field, unless
// the message's arguments name it bare.
bool field_has_internal_local(const Field& field);

// The local a field is bound to by the field pattern, as the pattern binds
// it: "_N" at the member's span for the field at position N; for a named
// field named bare in the message's arguments the member's local form; for
// every other named field "__self_" + its name at the mixed site.
void field_local(const Field& field, TokenStream& out);
// The same local written where generated or user code refers to it: at
// `location`, resolved where the pattern binds it.
void field_local(const Field& field, Span location, TokenStream& out);

}  // namespace fx
