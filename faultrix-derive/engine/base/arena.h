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

  // Where the arena stands: what `release` goes back to.
  struct Mark {
    char* chunk;
    size_t used;
    size_t large_count;
  };

  // `bytes` of raw memory, 8-byte aligned.
  void* alloc(size_t bytes);
  // Resizes a block of `old_bytes` that came from this arena (or null with
  // 0) to `new_bytes` (not smaller) and returns where it now is: in place
  // when it is the most recent block and the chunk has room, otherwise into
  // a new block with the old contents copied. Large blocks move with
  // realloc, so a caller must not keep pointers into the old block (Vec and
  // String accept their own elements as arguments and take care of that).
  void* grow(void* old, size_t old_bytes, size_t new_bytes);

  // Marks the arena's current state. No block handed out before the mark
  // grows in place after it, so `release` never takes back part of one.
  Mark mark();
  // Takes back every block handed out since `m` (chunks and large blocks
  // alike), which must be the latest mark not yet released. A block from
  // before the mark that grows after it may move into memory made since
  // then: what must outlive the release is made before the mark, or copied
  // out, never grown in between. What it takes back is poisoned again, so
  // in sanitizer builds a use of a released block is reported.
  void release(const Mark& m);
  // Whether `p` points into memory handed out since `m`.
  bool made_since(const Mark& m, const void* p) const {
    // Usually all of it is the top of one chunk.
    if (chunk_ == m.chunk && large_count_ == m.large_count) {
      const char* c = static_cast<const char*>(p);
      return chunk_ != nullptr && c >= chunk_ + m.used && c < chunk_ + used_;
    }
    return made_since_anywhere(m, p);
  }
  // Moves `block`, a large block made since `m`, out of what releasing `m`
  // takes back: it belongs to what held the arena before the mark from
  // then on, as if it had been made before it. Returns false, changing
  // nothing, for any other block.
  bool keep_large(Mark& m, void* block);
  // Bytes the arena holds from the system: its chunks and large blocks.
  size_t held() const { return held_; }

 private:
  // made_since over every chunk and large block made since `m`.
  bool made_since_anywhere(const Mark& m, const void* p) const;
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
  // Large blocks, newest first, each preceded by links to its neighbours
  // in this list and its size.
  char* large_ = nullptr;
  size_t large_count_ = 0;
  // The newest chunk a release took back, kept for the next chunk, so that
  // work released piece by piece does not allocate a chunk for each piece.
  char* spare_ = nullptr;
  size_t held_ = 0;
};

// Releases, when it ends, everything the installed arena handed out while
// it lived: the temporaries of one piece of work (one variant, one nesting
// level) are gone before the next piece starts. Scopes nest. What the work
// produces for later is copied out before the scope ends (see
// `append_kept` in tokens/token.h for token streams).
class TempScope {
 public:
  TempScope();
  ~TempScope() { release(); }
  TempScope(const TempScope&) = delete;
  TempScope& operator=(const TempScope&) = delete;

  // Releases now; the scope ends here (a second call does nothing).
  void release();
  // Arena::keep_large for this scope.
  bool keep_large(void* block) { return open_ && arena_->keep_large(mark_, block); }
  // Whether `p` points into memory handed out inside this scope.
  bool made_here(const void* p) const { return open_ && arena_->made_since(mark_, p); }

 private:
  Arena* arena_;
  Arena::Mark mark_;
  bool open_ = true;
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
