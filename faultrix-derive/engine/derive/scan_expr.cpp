// Expression scanner. Temporary stub until the real code lands.
#include "derive/scan_expr.h"

#include <stdexcept>

namespace fx {

Status scan_expr(Cursor& input) { throw std::logic_error("scan_expr not built yet"); }

}  // namespace fx
