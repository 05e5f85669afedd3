// Field roles: which field is converted from, which is the source, which
// holds the backtrace. The first field in declaration order wins every tie.
#pragma once

#include "base/vec.h"
#include "derive/ast.h"

namespace fx {

const Field* from_field(const Vec<Field>& fields);
// A #[from] or #[source] field; else a field named `source` as written.
const Field* source_field(const Vec<Field>& fields);
// A #[backtrace] field; else a field whose type is a backtrace type.
const Field* backtrace_field(const Vec<Field>& fields);
// The backtrace field, unless it is the #[from] field itself.
const Field* distinct_backtrace_field(const Field* backtrace, const Field* from);
// A path type whose last segment is `Backtrace` without generic arguments.
bool type_is_backtrace(const tree::Type& ty);

}  // namespace fx
