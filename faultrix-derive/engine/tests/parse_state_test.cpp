// The state list of the nested grammar (syntax/parse_state.def): each
// state's example is text that state parses, so the list can be read as
// the grammar's documentation.
#include "syntax/parse_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/parse.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

using parse_internal::Frame;
using parse_internal::State;

struct Example {
  State state;
  const char* name;
  const char* text;
};

const Example kExamples[] = {
#define FX_PARSE_STATE(Name, R, example) {State::Name, #Name, example},
#include "syntax/parse_state.def"
};

// A state as it began to run: its cursors as they were then.
struct Seen {
  State state;
  Cursor c;
  bool has_inner;
  Cursor inner;
};
std::vector<Seen>* seen = nullptr;

void record(const Frame& f) {
  seen->push_back(Seen{f.state, *f.c, f.inner != nullptr, f.inner != nullptr ? *f.inner : Cursor()});
}

class ParseStateTest : public testing::EngineTest {
 protected:
  // The byte offset of a cursor's position in the lexed text: its next
  // tree, or the closing delimiter of the group it reads, or the end.
  size_t offset(const Cursor& c, size_t text_size) {
    uint32_t begin = 0;
    uint32_t end = 0;
    if (c.pos() != c.end() && ctx().byte_range(c.pos()->span, begin, end)) return begin;
    if (c.pos() == c.end() && ctx().byte_range(c.end_span(), begin, end)) return begin;
    return text_size;
  }
};

TEST_F(ParseStateTest, EveryStateRunsOnItsExampleWhereItsMarkerIs) {
  std::vector<Seen> states;
  seen = &states;
  for (const Example& e : kExamples) {
    SCOPED_TRACE(e.name);
    std::string text = e.text;
    size_t marker = text.find('^');
    ASSERT_NE(marker, std::string::npos);
    text.erase(marker, 1);
    // The marker may stand before the space that precedes the next token.
    while (marker < text.size() && text[marker] == ' ') ++marker;
    Cursor c = Cursor::over(lex(text));
    states.clear();
    parse_internal::observe_state = record;
    Result<tree::Type> ty = parse_type(c);
    parse_internal::observe_state = nullptr;
    ASSERT_TRUE(ty.ok()) << text << ": " << ty.error().message();
    EXPECT_TRUE(c.eof()) << text;
    bool found = false;
    for (const Seen& s : states) {
      if (s.state != e.state) continue;
      found = found || offset(s.c, text.size()) == marker ||
              (s.has_inner && offset(s.inner, text.size()) == marker);
    }
    EXPECT_TRUE(found) << text << ": not run at offset " << marker;
  }
  seen = nullptr;
}

}  // namespace
}  // namespace fx
