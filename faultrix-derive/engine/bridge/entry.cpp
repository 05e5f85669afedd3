// The engine's only door: the C ABI function the proc-macro calls.
//
// It runs inside rustc, so nothing may escape it: every C++ exception is
// caught and returned as a status with a message, which the Rust side turns
// into a panic (rustc then reports a failed derive instead of aborting).
// Input of any nesting depth is safe to pass in: every walk over it keeps
// its own stack, and the parts that nest (types, format arguments) refuse
// input past their limit with an ordinary compile error at the first token
// too deep.
#include "bridge/entry.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "base/fail.h"
#include "base/str.h"
#include "base/vec.h"
#include "bridge/wire.h"
#include "derive/lib.h"
#include "tokens/context.h"

namespace fx::entry_detail {

using namespace fx::bridge;

// What a call is expanding, for its failure messages: the item's keyword and
// name point into the caller's input buffer, so they outlive the call's
// Context, which is gone by the time a failure is reported.
struct Subject {
  size_t input_len = 0;
  size_t tokens = 0;
  Str keyword;
  Str name;
};

// The item's keyword and name: the first `struct`, `enum` or `union` among
// the top-level tokens that is followed by an identifier (attributes and a
// visibility's path are groups, so they are passed over).
void find_item(const TokenStream& input, Subject& subject) {
  for (const Token* t = input.begin(); t != input.end(); t = t->next()) {
    if (!(t->is_ident("struct") || t->is_ident("enum") || t->is_ident("union"))) continue;
    const Token* name = t->next();
    if (name == input.end() || !name->is_ident()) continue;
    subject.keyword = t->text;
    subject.name = name->text;
    return;
  }
}

// Copies bytes into a malloc'd buffer that faultrix_engine_free releases.
bool hand_out(const void* bytes, size_t len, uint8_t** out, size_t* out_len) noexcept {
  void* p = std::malloc(len == 0 ? 1 : len);
  if (p == nullptr) return false;
  if (len != 0) std::memcpy(p, bytes, len);
  *out = static_cast<uint8_t*>(p);
  *out_len = len;
  return true;
}

// A failure message built from pieces without allocating anything but the
// buffer it is handed out in, so that it can be written while handling
// bad_alloc (the call's arena is released by then).
class Message {
 public:
  Message& operator<<(Str piece) {
    if (count_ < kMaxPieces) pieces_[count_++] = piece;
    return *this;
  }
  Message& operator<<(size_t number) {
    if (count_ == kMaxPieces) return *this;
    char* end = digits_[count_] + sizeof digits_[count_];
    char* p = end;
    do {
      *--p = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    return *this << Str(p, static_cast<size_t>(end - p));
  }
  // Hands the message out with `status`; kOutOfMemory, with `*out` left
  // null, when not even its buffer can be allocated.
  int32_t hand_out(int32_t status, uint8_t** out, size_t* out_len) const noexcept {
    size_t total = 0;
    for (size_t i = 0; i < count_; ++i) total += pieces_[i].size();
    char* p = static_cast<char*>(std::malloc(total + 1));
    if (p == nullptr) return kOutOfMemory;
    size_t at = 0;
    for (size_t i = 0; i < count_; ++i) {
      if (pieces_[i].size() != 0) std::memcpy(p + at, pieces_[i].data(), pieces_[i].size());
      at += pieces_[i].size();
    }
    *out = reinterpret_cast<uint8_t*>(p);
    *out_len = total;
    return status;
  }

 private:
  static constexpr size_t kMaxPieces = 12;
  Str pieces_[kMaxPieces];
  // Room for the digits of a number piece, by piece index.
  char digits_[kMaxPieces][20];
  size_t count_ = 0;
};

// " `enum Name`", or nothing before the item is known.
void name_item(Message& m, const Subject& subject) {
  if (!subject.name.empty()) m << " `" << subject.keyword << " " << subject.name << "`";
}

int32_t out_of_memory(const Subject& subject, uint8_t** out, size_t* out_len) noexcept {
  Message m;
  m << "faultrix engine: out of memory while expanding #[derive(Error)]";
  if (subject.name.empty()) {
    m << " on an input of " << subject.input_len << " bytes";
  } else {
    m << " on";
    name_item(m, subject);
    m << " (" << subject.input_len << " bytes of input, " << subject.tokens << " tokens)";
  }
  return m.hand_out(kOutOfMemory, out, out_len);
}

int32_t internal_error(const Subject& subject, const char* what, uint8_t** out, size_t* out_len) noexcept {
  Message m;
  m << "faultrix engine: internal error: " << what;
  if (!subject.name.empty()) {
    m << " (while expanding";
    name_item(m, subject);
    m << ")";
  }
  m << "\nThis is a bug in faultrix; please report it with the item that triggered it.";
  return m.hand_out(kInternalError, out, out_len);
}

int32_t expand(const uint8_t* input, size_t len, uint8_t** out, size_t* out_len, DeriveFn derive,
               Subject& subject) {
  // The context comes first: the decoded tokens live in its arena. The
  // host spans and capabilities are declared once the header is read.
  Context ctx;
  ContextScope scope(ctx);
  wire::DecodedInput decoded;
  String error;
  if (!wire::decode_input(input, len, decoded, error)) {
    Message m;
    m << "faultrix engine: malformed input buffer: " << Str(error);
    return m.hand_out(kMalformedInput, out, out_len);
  }
  subject.tokens = decoded.stream.entries().size();
  find_item(decoded.stream, subject);
  ctx.set_host_spans(decoded.span_count);
  ctx.set_can_join((decoded.flags & wire::kFlagCanJoin) != 0);
  ctx.set_can_provide((decoded.flags & wire::kFlagCanProvide) != 0);
  TokenStream result = derive(decoded.stream);
  Vec<uint8_t> bytes = wire::encode_output(result, ctx);
  if (!hand_out(bytes.data(), bytes.size(), out, out_len)) throw std::bad_alloc();
  return kOk;
}

}  // namespace fx::entry_detail

namespace fx::bridge {

int32_t expand_guarded(const uint8_t* input, size_t len, uint8_t** out, size_t* out_len,
                       DeriveFn derive) noexcept {
  using namespace entry_detail;
  if (out == nullptr || out_len == nullptr) return kInternalError;
  *out = nullptr;
  *out_len = 0;
  Subject subject;
  subject.input_len = len;
  try {
    return expand(input, len, out, out_len, derive, subject);
  } catch (const std::bad_alloc&) {
    return out_of_memory(subject, out, out_len);
  } catch (const InternalError& e) {
    return internal_error(subject, e.message, out, out_len);
  } catch (const std::exception& e) {
    return internal_error(subject, e.what(), out, out_len);
  } catch (...) {
    return internal_error(subject, "unknown exception", out, out_len);
  }
}

}  // namespace fx::bridge

extern "C" int32_t faultrix_engine_expand(const uint8_t* input, size_t len, uint8_t** out,
                                          size_t* out_len) noexcept {
  return fx::bridge::expand_guarded(input, len, out, out_len, &fx::derive_error);
}

extern "C" void faultrix_engine_free(uint8_t* out, size_t out_len) noexcept {
  (void)out_len;
  std::free(out);
}
