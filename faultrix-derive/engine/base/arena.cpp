// The chunked arena (arena.h).
#include "base/arena.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/fail.h"
#include "base/poison.h"

namespace fx::arena_detail {

thread_local Arena* g_installed = nullptr;

// A chunk begins with the link to the previous one and its own size;
// blocks are 8-aligned.
constexpr size_t kHeader = 16;
constexpr size_t kFirstChunk = 32 * 1024;
constexpr size_t kMaxChunk = 1024 * 1024;

// Blocks of at least this size are large (see Arena::alloc_large).
constexpr size_t kLarge = 64 * 1024;
// A large block begins with the links to the previous and next one and
// its size.
constexpr size_t kLargeHeader = 24;

// In sanitizer builds every block of a chunk is followed by this many
// poisoned bytes, so an overflow never lands in the next block unseen.
constexpr size_t kRedZone = kPoison ? 32 : 0;

// No block may be larger: rounding a size up and adding a header or a red
// zone to it then never wraps.
constexpr size_t kMaxBlock = static_cast<size_t>(-1) / 2;

constexpr size_t round_up(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }

// The links stored in front of a large block, and its size.
struct LargeLinks {
  char* prev;
  char* next;
  size_t size;
};

struct ChunkHeader {
  char* previous;
  size_t size;
};

ChunkHeader header_of(const char* chunk) {
  ChunkHeader h;
  std::memcpy(&h, chunk, sizeof h);
  return h;
}

LargeLinks links_of(char* block) {
  LargeLinks l;
  std::memcpy(&l, block - kLargeHeader, sizeof l);
  return l;
}

void set_links(char* block, LargeLinks l) { std::memcpy(block - kLargeHeader, &l, sizeof l); }

Arena& installed() {
  if (g_installed == nullptr) internal_error("no fx::Context is installed on this thread");
  return *g_installed;
}

}  // namespace fx::arena_detail

namespace fx {

using arena_detail::kHeader;
using arena_detail::kLarge;
using arena_detail::kLargeHeader;

Arena::~Arena() {
  char* chunk = chunk_;
  while (chunk != nullptr) {
    char* previous = arena_detail::header_of(chunk).previous;
    std::free(chunk);
    chunk = previous;
  }
  std::free(spare_);
  for (char* block = large_; block != nullptr;) {
    char* next = arena_detail::links_of(block).next;
    std::free(block - kLargeHeader);
    block = next;
  }
}

void Arena::new_chunk(size_t bytes) {
  size_t size = size_ == 0 ? arena_detail::kFirstChunk : size_ * 2;
  if (size > arena_detail::kMaxChunk) size = arena_detail::kMaxChunk;
  if (size < bytes + kHeader) size = bytes + kHeader;
  char* chunk = nullptr;
  if (spare_ != nullptr && arena_detail::header_of(spare_).size >= size) {
    chunk = spare_;
    size = arena_detail::header_of(spare_).size;
    spare_ = nullptr;
  } else {
    chunk = static_cast<char*>(std::malloc(size));
    if (chunk == nullptr) throw std::bad_alloc();
    held_ += size;
  }
  arena_detail::ChunkHeader header{chunk_, size};
  std::memcpy(chunk, &header, sizeof header);
  take_back(chunk + kHeader, size - kHeader);
  chunk_ = chunk;
  size_ = size;
  used_ = kHeader;
  last_block_ = nullptr;
}

void Arena::take_back(char* from, size_t bytes) { poison(from, bytes); }

char* Arena::hand_out(size_t bytes) {
  char* block = chunk_ + used_;
  used_ += bytes + arena_detail::kRedZone;
  unpoison(block, bytes);
  last_block_ = block;
  return block;
}

void* Arena::alloc_large(size_t bytes) {
  char* raw = static_cast<char*>(std::malloc(bytes + kLargeHeader));
  if (raw == nullptr) throw std::bad_alloc();
  char* block = raw + kLargeHeader;
  arena_detail::set_links(block, {nullptr, large_, bytes});
  held_ += bytes + kLargeHeader;
  ++large_count_;
  if (large_ != nullptr) {
    arena_detail::LargeLinks head = arena_detail::links_of(large_);
    head.prev = block;
    arena_detail::set_links(large_, head);
  }
  large_ = block;
  return block;
}

void* Arena::grow_large(void* old, size_t new_bytes) {
  char* block = static_cast<char*>(old);
  arena_detail::LargeLinks links = arena_detail::links_of(block);
  char* raw = static_cast<char*>(std::realloc(block - kLargeHeader, new_bytes + kLargeHeader));
  if (raw == nullptr) throw std::bad_alloc();
  char* moved = raw + kLargeHeader;
  held_ += new_bytes - links.size;
  links.size = new_bytes;
  arena_detail::set_links(moved, links);
  if (moved != block) {
    // The neighbours point at the old address.
    if (links.prev != nullptr) {
      arena_detail::LargeLinks p = arena_detail::links_of(links.prev);
      p.next = moved;
      arena_detail::set_links(links.prev, p);
    } else {
      large_ = moved;
    }
    if (links.next != nullptr) {
      arena_detail::LargeLinks n = arena_detail::links_of(links.next);
      n.prev = moved;
      arena_detail::set_links(links.next, n);
    }
  }
  return moved;
}

void* Arena::alloc(size_t bytes) {
  if (bytes > arena_detail::kMaxBlock) throw std::bad_alloc();
  bytes = arena_detail::round_up(bytes == 0 ? 1 : bytes);
  if (bytes >= kLarge) return alloc_large(bytes);
  size_t taken = bytes + arena_detail::kRedZone;
  if (chunk_ == nullptr || size_ - used_ < taken) new_chunk(taken);
  return hand_out(bytes);
}

void* Arena::grow(void* old, size_t old_bytes, size_t new_bytes) {
  if (new_bytes > arena_detail::kMaxBlock) throw std::bad_alloc();
  char* block = static_cast<char*>(old);
  size_t old_rounded = arena_detail::round_up(old_bytes);
  size_t new_rounded = arena_detail::round_up(new_bytes);
  // A block is large exactly when its size was: it grows on its own.
  if (block != nullptr && old_rounded >= kLarge) return grow_large(block, new_rounded);
  // The latest block at the top of its chunk grows in place when it fits
  // and stays small; its red zone moves up with its end.
  if (block != nullptr && block == last_block_ &&
      block + old_rounded + arena_detail::kRedZone == chunk_ + used_ && new_rounded < kLarge &&
      size_ - used_ >= new_rounded - old_rounded) {
    used_ += new_rounded - old_rounded;
    unpoison(block, new_rounded);
    take_back(block + new_rounded, arena_detail::kRedZone);
    return block;
  }
  void* moved = alloc(new_bytes);
  if (old_bytes != 0) std::memcpy(moved, old, old_bytes);
  // Nothing may use the old block any more.
  if (block != nullptr) take_back(block, old_rounded);
  return moved;
}

Arena::Mark Arena::mark() {
  last_block_ = nullptr;
  return Mark{chunk_, used_, large_count_};
}

void Arena::release(const Mark& m) {
  while (chunk_ != m.chunk) {
    char* previous = arena_detail::header_of(chunk_).previous;
    // The newest chunk taken back is kept for reuse: it is the largest.
    if (spare_ == nullptr) {
      spare_ = chunk_;
      take_back(spare_ + kHeader, arena_detail::header_of(spare_).size - kHeader);
    } else {
      held_ -= arena_detail::header_of(chunk_).size;
      std::free(chunk_);
    }
    chunk_ = previous;
  }
  size_ = chunk_ == nullptr ? 0 : arena_detail::header_of(chunk_).size;
  used_ = m.used;
  last_block_ = nullptr;
  if (chunk_ != nullptr) take_back(chunk_ + used_, size_ - used_);
  // Large blocks are listed newest first; growing one keeps its place.
  while (large_count_ > m.large_count) {
    arena_detail::LargeLinks links = arena_detail::links_of(large_);
    held_ -= links.size + kLargeHeader;
    std::free(large_ - kLargeHeader);
    large_ = links.next;
    --large_count_;
  }
  if (large_ != nullptr) {
    arena_detail::LargeLinks head = arena_detail::links_of(large_);
    head.prev = nullptr;
    arena_detail::set_links(large_, head);
  }
}

bool Arena::made_since_anywhere(const Mark& m, const void* p) const {
  const char* c = static_cast<const char*>(p);
  for (char* chunk = chunk_; chunk != nullptr; chunk = arena_detail::header_of(chunk).previous) {
    size_t size = arena_detail::header_of(chunk).size;
    if (chunk == m.chunk) {
      if (c >= chunk + m.used && c < chunk + size) return true;
      break;
    }
    if (c >= chunk + kHeader && c < chunk + size) return true;
  }
  char* block = large_;
  for (size_t n = large_count_; n > m.large_count; --n) {
    arena_detail::LargeLinks links = arena_detail::links_of(block);
    if (c >= block && c < block + links.size) return true;
    block = links.next;
  }
  return false;
}

bool Arena::keep_large(Mark& m, void* block) {
  // The blocks made since the mark are the first of the list; `block`
  // moves behind the last of them.
  size_t since = large_count_ - m.large_count;
  char* prev = nullptr;
  char* b = large_;
  size_t i = 0;
  for (; i < since && b != block; ++i) {
    prev = b;
    b = arena_detail::links_of(b).next;
  }
  if (i == since) return false;
  char* last = prev;
  for (char* n = arena_detail::links_of(b).next; i + 1 < since; ++i) {
    last = n;
    n = arena_detail::links_of(n).next;
  }
  if (last != prev) {
    // Unlinks `b`, then links it in after `last`.
    arena_detail::LargeLinks links = arena_detail::links_of(b);
    if (links.prev != nullptr) {
      arena_detail::LargeLinks p = arena_detail::links_of(links.prev);
      p.next = links.next;
      arena_detail::set_links(links.prev, p);
    } else {
      large_ = links.next;
    }
    arena_detail::LargeLinks n = arena_detail::links_of(links.next);
    n.prev = links.prev;
    arena_detail::set_links(links.next, n);
    arena_detail::LargeLinks l = arena_detail::links_of(last);
    links.prev = last;
    links.next = l.next;
    if (l.next != nullptr) {
      arena_detail::LargeLinks after = arena_detail::links_of(l.next);
      after.prev = b;
      arena_detail::set_links(l.next, after);
    }
    l.next = b;
    arena_detail::set_links(last, l);
    arena_detail::set_links(b, links);
  }
  ++m.large_count;
  return true;
}

TempScope::TempScope() : arena_(&arena_detail::installed()), mark_(arena_->mark()) {}

void TempScope::release() {
  if (!open_) return;
  open_ = false;
  arena_->release(mark_);
}

ArenaScope::ArenaScope(Arena& arena) : previous_(arena_detail::g_installed) {
  arena_detail::g_installed = &arena;
}

ArenaScope::~ArenaScope() { arena_detail::g_installed = previous_; }

void* arena_alloc(size_t bytes) { return arena_detail::installed().alloc(bytes); }

void* arena_grow(void* old, size_t old_bytes, size_t new_bytes) {
  return arena_detail::installed().grow(old, old_bytes, new_bytes);
}

}  // namespace fx
