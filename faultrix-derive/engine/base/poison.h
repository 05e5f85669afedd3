// Memory that AddressSanitizer must treat as unreadable.
//
// The arena takes its blocks out of large chunks, which ASan sees as single
// allocations; without help it would miss a read or write from one block
// into the next. In builds with ASan (the sanitizer and fuzzer builds) the
// arena poisons what it has not handed out and Vec marks the capacity past
// its size as unreadable; elsewhere these calls compile to nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define FX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FX_ASAN 1
#endif
#endif
#ifndef FX_ASAN
#define FX_ASAN 0
#endif

#if FX_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace fx {

inline constexpr bool kPoison = FX_ASAN != 0;

// [p, p + n) becomes unreadable, or readable again.
inline void poison(const void* p, size_t n) {
#if FX_ASAN
  __asan_poison_memory_region(p, n);
#else
  (void)p;
  (void)n;
#endif
}
inline void unpoison(const void* p, size_t n) {
#if FX_ASAN
  __asan_unpoison_memory_region(p, n);
#else
  (void)p;
  (void)n;
#endif
}

// A sequence in [begin, end) whose readable part was [begin, old_mid) and
// now is [begin, new_mid). `begin` must be 8-aligned.
inline void mark_sequence(const void* begin, const void* end, const void* old_mid, const void* new_mid) {
#if FX_ASAN
  __sanitizer_annotate_contiguous_container(begin, end, old_mid, new_mid);
#else
  (void)begin;
  (void)end;
  (void)old_mid;
  (void)new_mid;
#endif
}

}  // namespace fx
