// The statements of a `Display::fmt` body for a message, the formatter
// parameter they write to, and the path of a formatting trait.
#include "base/str.h"
#include "derive/expand.h"
#include "tokens/quote.h"

namespace fx {

namespace expand_display_detail {

// Trait names in the order of the enumeration.
constexpr Str kTraitNames[] = {
    "Debug", "Display", "Octal", "LowerHex", "UpperHex", "Pointer", "Binary", "LowerExp", "UpperExp",
};
static_assert(sizeof(kTraitNames) / sizeof(kTraitNames[0]) == static_cast<size_t>(Trait::UpperExp) + 1);

}  // namespace expand_display_detail

void trait_to_tokens(Trait t, TokenStream& out) {
  out.puncts("::");
  out.ident("core");
  out.puncts("::");
  out.ident("fmt");
  out.puncts("::");
  out.ident(expand_display_detail::kTraitNames[static_cast<size_t>(t)]);
}

TokenStream formatter_ident() {
  TokenStream out;
  out.ident("__formatter", mixed_site());
  return out;
}

TokenStream trait_to_tokens(Trait t) {
  TokenStream out;
  trait_to_tokens(t, out);
  return out;
}

void display_to_tokens(const Display& display, TokenStream& out) {
  TokenStream message;
  message.push_entry(display.message_token);

  // A message that formats `self` with Display calls the very method being
  // generated. This never-called item trips the unconditional-recursion lint
  // at the format string, so the user is told where the loop is.
  if (display.formats_self) {
    static constinit const LazyTemplate warning("#[warn(unconditional_recursion)] fn _fmt() { _fmt() }");
    warning.expand_into(out, {}, display.message_token.span);
  }

  TokenStream body;
  TokenStream formatter = formatter_ident();
  if (display.needs_formatting) {
    // The argument tokens carry their own leading comma.
    static constinit const LazyTemplate formatted("::core::write!(#formatter, #message #arg_tokens)");
    formatted.expand_into(
        body, {{"formatter", formatter}, {"message", message}, {"arg_tokens", display.arg_tokens}});
  } else {
    static constinit const LazyTemplate plain("#formatter.write_str(#message)");
    plain.expand_into(body, {{"formatter", formatter}, {"message", message}});
  }

  if (display.local_bindings.empty()) {
    out.append(body);
    return;
  }
  // The message names its bindings through the macro's implicit capture;
  // the match puts them in scope. Every element is followed by a comma so
  // one binding still forms a tuple.
  TokenStream values;
  TokenStream bindings;
  for (const auto& [binding, value] : display.local_bindings) {
    values.append(value);
    values.punct(',', Spacing::Alone);
    bindings.append(binding);
    bindings.punct(',', Spacing::Alone);
  }
  static constinit const LazyTemplate matched("match (#values) { (#bindings) => #body }");
  matched.expand_into(out, {{"values", values}, {"bindings", bindings}, {"body", body}});
}

TokenStream display_to_tokens(const Display& display) {
  TokenStream out;
  display_to_tokens(display, out);
  return out;
}

}  // namespace fx
