// Input buffers written the way the proc-macro writes them, for the bridge's
// tests and fuzzer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/wire.h"
#include "tests/support/text.h"
#include "tokens/token.h"

namespace fx::bridge_test {

// Writes input buffers the way the Rust side does: every token gets a
// fresh span id, a group three (whole, open, close).
class InputBuilder {
 public:
  InputBuilder& ident(std::string_view text) { return token(0, 0, text); }
  // The view points at the parameter `c`, which is enough because `token` copies the text before
  // returning.
  InputBuilder& punct(char c, bool joint = false) { return token(1, joint ? 1 : 0, std::string_view(&c, 1)); }
  InputBuilder& literal(std::string_view text) { return token(2, 0, text); }
  InputBuilder& open(uint32_t delimiter) {
    uint32_t whole = ++spans_, a = ++spans_, b = ++spans_;
    // A group has no text, so the two slots that hold offset and length in other records carry its
    // open and close ids.
    words_.insert(words_.end(), {3, delimiter, whole, a, b});
    return *this;
  }
  InputBuilder& close() {
    words_.insert(words_.end(), {4, 0, 0, 0, 0});
    return *this;
  }
  // Appends the trees of a lexed stream.
  InputBuilder& stream(const TokenStream& ts) {
    // Holds, innermost last, the entry index just past each open group. For `a (b [c] d) e` the
    // groups at 1 and 3 push 6 and 5, so the bracket closes before `d` and the parenthesis before
    // `e`.
    std::vector<size_t> ends;
    const Vec<Token>& e = ts.entries();
    for (size_t i = 0; i < e.size(); ++i) {
      while (!ends.empty() && ends.back() == i) close(), ends.pop_back();
      const Token& t = e[i];
      switch (t.kind) {
        case TokenKind::Ident: ident(std::string_view(t.text)); break;
        case TokenKind::Punct: punct(t.text[0], t.joint()); break;
        case TokenKind::Literal: literal(std::string_view(t.text)); break;
        case TokenKind::Group:
          open(t.flag);
          if (t.len == 0) {
            close();
          } else {
            ends.push_back(i + 1 + t.len);
          }
          break;
      }
    }
    while (!ends.empty()) close(), ends.pop_back();
    // Groups that run to the end of the stream are closed here, since the loop stops before
    // reaching their end index.
    return *this;
  }
  InputBuilder& flags(uint32_t f) {
    flags_ = f;
    return *this;
  }

  uint32_t span_count() const { return spans_; }
  // Mutable, so a caller can alter records before `bytes`, which takes its counts from the current
  // contents.
  std::vector<uint32_t>& words() { return words_; }
  std::string& text() { return text_; }

  std::vector<uint8_t> bytes() const {
    std::vector<uint32_t> all = {wire::kMagic, flags_, spans_, static_cast<uint32_t>(words_.size() / 5),
                                 static_cast<uint32_t>(text_.size())};
    all.insert(all.end(), words_.begin(), words_.end());
    std::vector<uint8_t> out;
    for (uint32_t w : all) {
      // Low byte first whatever the host's order: 0x01020304 becomes 04 03 02 01.
      for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(w >> (8 * k)));
    }
    out.insert(out.end(), text_.begin(), text_.end());
    return out;
  }

 private:
  InputBuilder& token(uint32_t kind, uint32_t flag, std::string_view text) {
    // Taken before the append: `ab` then `+` gives offsets 0 and 2.
    uint32_t offset = static_cast<uint32_t>(text_.size());
    text_.append(text);
    words_.insert(words_.end(), {kind, flag, ++spans_, offset, static_cast<uint32_t>(text.size())});
    return *this;
  }

  std::vector<uint32_t> words_;
  std::string text_;
  // Incremented before use, so the first id is 1.
  uint32_t spans_ = 0;
  uint32_t flags_ = 0;
};

}  // namespace fx::bridge_test
