// Per-call memory.
//
// Everything the engine builds during one derive call (token streams, syntax
// trees, the model, text) lives in the arena of the installed Context
// (context.h) and is released at once when the call ends. Nothing the engine
// builds has a destructor: the types are plain data, so the compiler emits
// no destructor, unwinding or ownership code for them, which keeps the
// engine cheap to compile in every user's cold build.
#pragma once

#include <cstddef>
#include <new>

namespace fx {

// `bytes` of raw memory, 8-byte aligned, from the installed Context's arena.
// Throws InternalError (fail.h) when no Context is installed.
void* arena_alloc(size_t bytes);

// Resizes a block of `old_bytes` that came from arena_alloc (or null with 0)
// to `new_bytes` (not smaller) and returns where it now is: in place when it
// is the arena's most recent block and the chunk has room, otherwise into a
// new block with the old contents copied. Large blocks (64 KiB and more)
// have allocations of their own and move with realloc, so a caller must not
// keep pointers into the old block (Vec and String accept their own
// elements as arguments and take care of that).
void* arena_grow(void* old, size_t old_bytes, size_t new_bytes);

// A new T in the arena, built from `args`.
template <class T, class... Args>
T* make(Args&&... args) {
  return new (arena_alloc(sizeof(T))) T(static_cast<Args&&>(args)...);
}

// std::move without <utility>.
template <class T>
constexpr T&& move(T& value) noexcept {
  return static_cast<T&&>(value);
}

}  // namespace fx
