// Validation of where helper attributes stand and how they combine.
#include "derive/valid.h"

#include <stdexcept>

namespace fx {

Status check_non_field_attrs(const Attrs& attrs) { throw std::logic_error("check_non_field_attrs not built yet"); }
Status check_field_attrs(const std::vector<Field>& fields) { throw std::logic_error("check_field_attrs not built yet"); }
bool contains_non_static_lifetime(const tree::Type& ty) {
  throw std::logic_error("contains_non_static_lifetime not built yet");
}
Status Field::validate() const { throw std::logic_error("Field::validate not built yet"); }
Status Variant::validate() const { throw std::logic_error("Variant::validate not built yet"); }
Status Struct::validate() const { throw std::logic_error("Struct::validate not built yet"); }
Status Enum::validate() const { throw std::logic_error("Enum::validate not built yet"); }
Status Input::validate() const { throw std::logic_error("Input::validate not built yet"); }

}  // namespace fx
