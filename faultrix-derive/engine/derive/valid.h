// Where the helper attributes may stand and how they combine. The first
// rule broken is the only error reported. The per-node `validate` methods
// are declared on the model (ast.h).
#pragma once

#include "base/vec.h"
#include "derive/ast.h"

namespace fx {

Status check_non_field_attrs(const Attrs& attrs);
Status check_field_attrs(const Vec<Field>& fields);
// A lifetime other than 'static in a path type's last-segment arguments or
// on a reference.
bool contains_non_static_lifetime(const tree::Type& ty);

}  // namespace fx
