// Explicit format arguments. Temporary stubs until the real code lands.
#include <stdexcept>

#include "derive/fmt.h"

namespace fx {

FmtArguments explicit_named_args(Cursor& input) { throw std::logic_error("explicit_named_args not built yet"); }
Result<FmtArguments> try_explicit_named_args(Cursor& input) {
  throw std::logic_error("try_explicit_named_args not built yet");
}
Result<FmtArguments> fallback_explicit_named_args(Cursor& input) {
  throw std::logic_error("fallback_explicit_named_args not built yet");
}
bool is_parser_full() { throw std::logic_error("is_parser_full not built yet"); }
TokenRange between(const Cursor& begin, const Cursor& end) { throw std::logic_error("between not built yet"); }

}  // namespace fx
