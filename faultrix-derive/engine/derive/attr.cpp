// Reading the helper attributes into records.
#include "derive/attr.h"

#include <stdexcept>

namespace fx {

Result<Attrs> get(const std::vector<tree::Attribute>& attrs) { throw std::logic_error("get not built yet"); }

Result<TokenStream> parse_token_expr(Cursor& input, bool starts_expression) {
  throw std::logic_error("parse_token_expr not built yet");
}

void trait_to_tokens(Trait t, TokenStream& out) { throw std::logic_error("trait_to_tokens not built yet"); }
TokenStream trait_to_tokens(Trait t) { throw std::logic_error("trait_to_tokens not built yet"); }
void display_to_tokens(const Display& display, TokenStream& out) {
  throw std::logic_error("display_to_tokens not built yet");
}
TokenStream display_to_tokens(const Display& display) { throw std::logic_error("display_to_tokens not built yet"); }
TokenStream use_as_display(bool needs_adapter) { throw std::logic_error("use_as_display not built yet"); }

}  // namespace fx
