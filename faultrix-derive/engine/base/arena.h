// Per-call memory.
//
// Everything the engine builds during one derive call (token streams, syntax
// trees, the model, text) lives in the installed Arena and is released at
// once when the call ends (the call's Context owns and installs it,
// tokens/context.h). Nothing the engine builds has a destructor: the types
// are plain data, so the compiler emits no destructor, unwinding or
// ownership code for them, which keeps the engine cheap to compile in every
// user's cold build.
#pragma once

#include <cstddef>
#include <new>

namespace fx {

// A chunked bump allocator. Blocks stay valid for the arena's lifetime:
// chunks are never reallocated, a request that does not fit the current
// chunk starts a new one, and the destructor frees every chunk at once.
// Blocks of 64 KiB and more get allocations of their own (see `grow`).
//
// Every block is handed out by `alloc`, or moved or extended by `grow`;
// nothing else takes memory from a chunk. In builds with AddressSanitizer
// (poison.h) what is not handed out is poisoned: a chunk's free tail, a red
// zone after every block, and a block that `grow` moved away from. So an
// overflow out of a block, or a read through a pointer into a block that
// has moved, is reported where it happens. A path that takes memory back
// must poison it again (`take_back`).
class Arena {
 public:
  Arena() = default;
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // `bytes` of raw memory, 8-byte aligned.
  void* alloc(size_t bytes);
  // Resizes a block of `old_bytes` that came from this arena (or null with
  // 0) to `new_bytes` (not smaller) and returns where it now is: in place
  // when it is the most recent block and the chunk has room, otherwise into
  // a new block with the old contents copied. Large blocks move with
  // realloc, so a caller must not keep pointers into the old block (Vec and
  // String accept their own elements as arguments and take care of that).
  void* grow(void* old, size_t old_bytes, size_t new_bytes);

 private:
  // Starts a chunk with room for at least `bytes`.
  void new_chunk(size_t bytes);
  // Hands out `bytes` (rounded) at the top of the current chunk, which has
  // room for them and the red zone.
  char* hand_out(size_t bytes);
  // Poisons [from, from + bytes) of a chunk: memory nothing may use any
  // more, or the free tail after a release.
  static void take_back(char* from, size_t bytes);
  // Large blocks live outside the chunks, each in its own allocation that
  // grows with realloc: a token stream of a huge item then grows without
  // leaving copies of itself behind.
  void* alloc_large(size_t bytes);
  void* grow_large(void* old, size_t new_bytes);

  // Chunks, each starting with a link to the previous one; the current
  // chunk is `chunk_`, with `used_` of its `size_` bytes taken.
  char* chunk_ = nullptr;
  size_t used_ = 0;
  size_t size_ = 0;
  // The most recent block handed out, which `grow` may extend in place.
  char* last_block_ = nullptr;
  // Large blocks, each preceded by links to its neighbours in this list.
  char* large_ = nullptr;
};

// Installs an arena on this thread for the scope's lifetime: the one that
// arena_alloc and arena_grow use.
class ArenaScope {
 public:
  explicit ArenaScope(Arena& arena);
  ~ArenaScope();
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;

 private:
  Arena* previous_;
};

// The installed arena's alloc and grow; both throw InternalError (fail.h)
// when no arena is installed.
void* arena_alloc(size_t bytes);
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
