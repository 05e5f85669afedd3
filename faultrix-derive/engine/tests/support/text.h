// The engine's text types in tests: printing and comparison with the
// standard strings that test tables are written in.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "base/opt.h"
#include "base/str.h"

namespace fx {

inline std::ostream& operator<<(std::ostream& os, Str s) {
  return os.write(s.data(), static_cast<std::streamsize>(s.size()));
}
inline std::ostream& operator<<(std::ostream& os, const String& s) { return os << s.view(); }
inline std::ostream& operator<<(std::ostream& os, const Opt<String>& s) {
  return s ? os << '"' << *s << '"' : os << "(none)";
}

inline bool operator==(const Opt<String>& a, const std::optional<std::string>& b) {
  return a.has_value() == b.has_value() && (!a || Str(*a) == Str(*b));
}
inline bool operator==(const Opt<String>& a, std::nullopt_t) { return !a.has_value(); }

}  // namespace fx

namespace fx::testing {

// A standard copy of engine text.
inline std::string std_string(Str s) { return std::string(s.data(), s.size()); }
inline std::optional<std::string> std_optional(const Opt<String>& s) {
  return s ? std::optional<std::string>(std_string(*s)) : std::nullopt;
}

}  // namespace fx::testing
