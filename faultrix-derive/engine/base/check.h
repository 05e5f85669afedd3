// Bounds checks of the containers.
//
// Checked builds (the CMake Debug, sanitizer and fuzzer builds, which define
// FX_CHECKED=1) check every container operation that can go out of range:
// indexing, front/back of an empty sequence, pop_back past the start,
// insert outside the sequence, access to an empty Opt, slicing a view past
// its end. A failed check reports an InternalError (fail.h), which the
// bridge turns into a panic on the Rust side. The build cargo ships leaves
// FX_CHECKED undefined and compiles every check away.
#pragma once

#include <cstdint>

#ifndef FX_CHECKED
#define FX_CHECKED 0
#endif

namespace fx {

inline constexpr bool kChecked = FX_CHECKED != 0;

// What a failed check reports; each throws InternalError.
[[noreturn]] void index_out_of_range(uint64_t index, uint64_t size);
// `operation` ("back", "pop_back", ...) on an empty sequence.
[[noreturn]] void empty_access(const char* operation);
[[noreturn]] void empty_opt_access();
// `operation` with a count past the end of a sequence of `size`.
[[noreturn]] void count_out_of_range(const char* operation, uint64_t count, uint64_t size);
// A (first, last) range with last before first.
[[noreturn]] void reversed_range();
// A sequence that would pass the 32-bit sizes the containers keep.
[[noreturn]] void sequence_too_long();

}  // namespace fx
