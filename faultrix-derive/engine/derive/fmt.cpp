// Field shorthand in format strings: placeholders naming fields become local
// bindings. Temporary stubs until the real code lands.
#include "derive/fmt.h"

#include <stdexcept>

namespace fx {

Status expand_shorthand(Display& display, const std::vector<Field>& fields, ContainerKind kind) {
  throw std::logic_error("expand_shorthand not built yet");
}

std::string_view take_int(std::string_view& text) { throw std::logic_error("take_int not built yet"); }
std::string_view take_ident(std::string_view& text) { throw std::logic_error("take_ident not built yet"); }

}  // namespace fx
