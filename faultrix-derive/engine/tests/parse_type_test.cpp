// Types, paths and the small parsers the derive calls on their own: the
// structure kept for each type form, the tokens each node covers, errors,
// and the nesting limit.
#include <gtest/gtest.h>

#include <string>

#include "syntax/parse.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

using tree::GenericArgument;
using tree::PathSegment;
using tree::Type;
using Kind = tree::Type::Kind;

// Two opposite helpers serve the tests: `parse` for sources that must succeed and `error` for
// sources that must fail. Both record a wrong outcome as a test failure and still return a value,
// so the calling test carries on.
class ParseTypeTest : public testing::EngineTest {
 protected:
  // Parses all of `source` as one type; fails the test on an error or on
  // leftover tokens.
  Type parse(std::string_view source, bool allow_plus = true) {
    Cursor c = Cursor::over(lex(source));
    Result<Type> ty = parse_type(c, allow_plus);
    // The fatal ASSERT macros return void and cannot be used in a function that returns a Type, so
    // the failure is added by hand and a default Type goes back to the caller.
    if (!ty.ok()) {
      ADD_FAILURE() << source << ": " << ty.error().message();
      return Type{};
    }
    EXPECT_TRUE(c.eof()) << source << ": tokens left";
    // The Result is a local about to be destroyed, so the Type is moved out of it instead of being
    // copied.
    return std::move(ty.value());
  }

  // The error of parsing `source` as a type inside braces (so end of input
  // is the closing brace), followed by the end check.
  Diagnostic error(std::string_view source) {
    // For `u8 u8` the text lexed is `{u8 u8}`. The braces give the end of input a token of its own
    // to point at.
    std::string wrapped = "{" + std::string(source) + "}";
    // `inside` enters the brace group that is the first token, so the cursor sees just the tokens
    // of `source` and runs out at the `}`.
    Cursor c = Cursor::inside(lex(wrapped).begin());
    Result<Type> ty = parse_type(c);
    // A parse error wins over the end check. `*u8` fails here, while `a::b::` parses as `a::b` and
    // is refused below for the `::` left over.
    if (!ty.ok()) return ty.take_error();
    Status end = c.expect_end();
    if (!end.ok()) return end.take_error();
    ADD_FAILURE() << source << " parsed";
    return Diagnostic{};
  }

  // Token text is spaced token by token, not as the source was written, so expected values of more
  // than one token go through `text_of` before they are compared.
  std::string text(const Type& t) { return std::string(t.tokens.text()); }
};

// One row: a source and the kind expected of its outermost node, whatever is nested inside.
struct KindCase {
  const char* source;
  Kind kind;
};

TEST_F(ParseTypeTest, EveryTypeFormParsesWhole) {
  // Several rows differ by little. `(u8)` is Paren but `(u8,)` is Tuple; `!` is Never but a path
  // followed by `!` is Macro. After a `for<...>` binder, `fn` or `extern` makes a BareFn and a
  // trait path a TraitObject. `Error + Send` needs no `dyn`, because `parse` allows `+` by
  // default.
  const KindCase cases[] = {
      {"u8", Kind::Path},
      {"std::vec::Vec<u8>", Kind::Path},
      {"::core::option::Option<T>", Kind::Path},
      {"Self", Kind::Path},
      {"T::Assoc", Kind::Path},
      {"<T as Iterator>::Item", Kind::Path},
      {"<T>::Assoc", Kind::Path},
      {"<<T as A>::B as C>::D", Kind::Path},
      {"Vec::<u8>", Kind::Path},
      {"r#type::r#in", Kind::Path},
      {"HashMap<K, Vec<Vec<V>>>", Kind::Path},
      {"Box<dyn Fn(u8, &str) -> Result<(), E> + Send + 'static>", Kind::Path},
      {"Cow<'static, [u8]>", Kind::Path},
      {"Foo<'a, 3, -1, 'c', true, { N + 1 }, Item = u8, N = 3, M = -2, Gat<'b> = u8, Item: Clone + 'a>",
       Kind::Path},
      {"Iterator<Item = impl Fn() -> u8>", Kind::Path},
      {"Option<fn() -> u8>", Kind::Path},
      {"&'a mut T", Kind::Reference},
      {"&T", Kind::Reference},
      {"&&'a T", Kind::Reference},
      {"&'_ str", Kind::Reference},
      {"&dyn Error", Kind::Reference},
      {"&(dyn Error + Send)", Kind::Reference},
      {"*const u8", Kind::Ptr},
      {"*mut *const [u8]", Kind::Ptr},
      {"[u8]", Kind::Slice},
      {"[u8; 4]", Kind::Array},
      {"[u8; N * 2 + { M }]", Kind::Array},
      {"[[u8; 2]; 3]", Kind::Array},
      {"()", Kind::Tuple},
      {"(u8,)", Kind::Tuple},
      {"(u8, &'a str, (),)", Kind::Tuple},
      {"(u8)", Kind::Paren},
      {"dyn Error", Kind::TraitObject},
      {"dyn Error + Send + Sync + 'static", Kind::TraitObject},
      {"dyn 'a + Error", Kind::TraitObject},
      {"dyn for<'a> Fn(&'a u8) -> &'a u8", Kind::TraitObject},
      {"dyn ?Sized + (Clone)", Kind::TraitObject},
      {"Error + Send", Kind::TraitObject},
      {"for<'a> Fn(&'a u8) + Send", Kind::TraitObject},
      {"impl Iterator<Item = u8>", Kind::ImplTrait},
      {"impl Fn(u8) -> u8 + Clone + use<'a, T>", Kind::ImplTrait},
      {"fn()", Kind::BareFn},
      {"fn(u8) -> u8", Kind::BareFn},
      {"unsafe fn(_: u8, name: &str,)", Kind::BareFn},
      {"extern fn()", Kind::BareFn},
      {"for<'a, 'b: 'a> unsafe extern \"C\" fn(x: &'a u8, ...) -> &'b u8", Kind::BareFn},
      {"extern \"C\" fn(#[attr] x: u8, y: ...,)", Kind::BareFn},
      {"fn() -> fn() -> !", Kind::BareFn},
      {"!", Kind::Never},
      {"_", Kind::Infer},
      {"m!()", Kind::Macro},
      {"vec![u8; 3]", Kind::Macro},
      {"a::b::m! { x y z }", Kind::Macro},
      {"«Vec<u8>»", Kind::Group},
      {"«&'a str»", Kind::Group},
  };
  for (const KindCase& tc : cases) {
    SCOPED_TRACE(tc.source);
    Type t = parse(tc.source);
    // The kinds are compared as ints so that a failure prints plain numbers for the scoped enum.
    EXPECT_EQ(static_cast<int>(t.kind), static_cast<int>(tc.kind));
    // The node must cover each token as written: the `::` in `Vec::<u8>` and the last comma in
    // `(u8, &'a str, (),)` are kept.
    EXPECT_EQ(text(t), text_of(tc.source));
  }
}

TEST_F(ParseTypeTest, PathSegmentsAndAngleArguments) {
  // One path holds all the argument forms at once, so the checks below also pin that their order
  // is kept.
  Type t = parse("a::B<'x, T, 3, -1, { N + 1 }, true, Item = Vec<u8>, N = 3, Item: Clone, Gat<'a> = T>");
  ASSERT_EQ(t.kind, Kind::Path);
  EXPECT_FALSE(t.path.leading_colon);
  // `qself` is set only for paths that open with `<`, so null here tells a plain path from a
  // qualified one.
  EXPECT_EQ(t.qself, nullptr);
  ASSERT_EQ(t.path.segments.size(), 2u);
  EXPECT_EQ(t.path.segments[0].ident->text, "a");
  EXPECT_EQ(t.path.segments[0].args_kind, PathSegment::Args::None);
  const PathSegment& b = t.path.segments[1];
  EXPECT_EQ(b.ident->text, "B");
  ASSERT_EQ(b.args_kind, PathSegment::Args::Angle);

  struct ArgCase {
    GenericArgument::Kind kind;
    const char* tokens;
    const char* type;  // the type kept, or null
  };
  // The rows follow source order. What stands after `=` picks the kind: a type gives AssocType, as
  // in `Item = Vec<u8>`, and a literal gives AssocConst, as in `N = 3`. `true` is a Const although
  // it looks like a one-word path, and `-1` is one argument made of two tokens.
  const ArgCase expected[] = {
      {GenericArgument::Kind::Lifetime, "'x", nullptr},
      {GenericArgument::Kind::Type, "T", "T"},
      {GenericArgument::Kind::Const, "3", nullptr},
      {GenericArgument::Kind::Const, "-1", nullptr},
      {GenericArgument::Kind::Const, "{ N + 1 }", nullptr},
      {GenericArgument::Kind::Const, "true", nullptr},
      {GenericArgument::Kind::AssocType, "Item = Vec<u8>", "Vec<u8>"},
      {GenericArgument::Kind::AssocConst, "N = 3", nullptr},
      {GenericArgument::Kind::Constraint, "Item: Clone", nullptr},
      {GenericArgument::Kind::AssocType, "Gat<'a> = T", "T"},
  };
  // Fatal on purpose: the loop uses one index for both lists and would read past `expected` if the
  // parser returned more than ten arguments.
  ASSERT_EQ(b.args.size(), std::size(expected));
  for (size_t i = 0; i < b.args.size(); ++i) {
    SCOPED_TRACE(expected[i].tokens);
    const GenericArgument& arg = b.args[i];
    EXPECT_EQ(static_cast<int>(arg.kind), static_cast<int>(expected[i].kind));
    // The argument's tokens run from its name to the end of its value. For `Gat<'a> = T` that is
    // the whole text, while `type` holds just the `T`.
    EXPECT_EQ(arg.tokens.text(), text_of(expected[i].tokens));
    if (expected[i].type != nullptr) {
      ASSERT_NE(arg.type, nullptr);
      EXPECT_EQ(text(*arg.type), text_of(expected[i].type));
    } else {
      // Lifetimes, constants and constraints must leave `type` null, so that code reading it can
      // tell them from arguments that carry a type.
      EXPECT_EQ(arg.type, nullptr);
    }
  }
  // The lifetime's text has no quote mark, although the argument's own tokens read `'x`.
  EXPECT_EQ(b.args[0].lifetime->text, "x");
  // A segment covers its identifier and its arguments, but not the `a::` in front of it.
  EXPECT_EQ(b.tokens.text(),
            text_of("B<'x, T, 3, -1, { N + 1 }, true, Item = Vec<u8>, N = 3, Item: Clone, Gat<'a> = T>"));
}

// `Fn(A, B) -> C` marks its segment as Paren and leaves `args` empty. The inputs and the return
// type can be reached only through the segment's tokens.
TEST_F(ParseTypeTest, ParenthesisedArgumentsAreCheckedButNotKept) {
  Type t = parse("::std::ops::Fn(A, B) -> C");
  ASSERT_EQ(t.kind, Kind::Path);
  // The leading `::` is a flag and not an empty first segment, which is why the count below is
  // three: `std`, `ops`, `Fn`.
  EXPECT_TRUE(t.path.leading_colon);
  ASSERT_EQ(t.path.segments.size(), 3u);
  EXPECT_EQ(t.path.segments[2].args_kind, PathSegment::Args::Paren);
  EXPECT_TRUE(t.path.segments[2].args.empty());
  EXPECT_EQ(t.path.segments[2].tokens.text(), text_of("Fn(A, B) -> C"));
}

// The trait path and what follows it are stored as one list of segments, and `qself_position` says
// how many of them belong to the trait.
TEST_F(ParseTypeTest, QualifiedSelfAndItsPosition) {
  struct Case {
    const char* source;
    const char* qself;
    size_t position;
    std::vector<std::string> segments;
  };
  // In the first row the position is 3, so `a`, `b` and `Tr` name the trait and `N` is looked up
  // in it. Without `as` there is no trait and the position is 0, as for `<Q>::N::M`.
  const Case cases[] = {
      {"<Q as a::b::Tr>::N", "Q", 3, {"a", "b", "Tr", "N"}},
      {"<Q>::N::M", "Q", 0, {"N", "M"}},
      {"<Vec<T> as IntoIterator>::IntoIter", "Vec<T>", 1, {"IntoIterator", "IntoIter"}},
      {"<T as Tr<u8>>::Out<'a>", "T", 1, {"Tr", "Out"}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.source);
    Type t = parse(tc.source);
    ASSERT_EQ(t.kind, Kind::Path);
    // Must stop the test on null, since the next check dereferences `qself`.
    ASSERT_NE(t.qself, nullptr);
    EXPECT_EQ(text(*t.qself), text_of(tc.qself));
    EXPECT_EQ(t.qself_position, tc.position);
    std::vector<std::string> idents;
    for (const PathSegment& s : t.path.segments) idents.emplace_back(s.ident->text);
    EXPECT_EQ(idents, tc.segments);
  }
  // `<T as Tr<u8>>`: the trait's own arguments stay on its segment.
  Type t = parse("<T as Tr<u8>>::Out");
  EXPECT_EQ(t.path.segments[0].args.size(), 1u);
  // A `::` that opens the trait path inside the angle brackets sets the flag on the combined path.
  Type lead = parse("<T as ::a::Tr>::X");
  EXPECT_TRUE(lead.path.leading_colon);
}

// References, pointers, slices, arrays and parentheses share the single `elem` field, while tuples
// use the `elems` list.
TEST_F(ParseTypeTest, ReferencesPointersAndElements) {
  Type r = parse("&'a mut Vec<u8>");
  // A lifetime is optional on a reference, so the pointer is checked before its text is read; `&T`
  // below leaves it null.
  ASSERT_NE(r.lifetime, nullptr);
  EXPECT_EQ(r.lifetime->text, "a");
  EXPECT_TRUE(r.mutable_);
  ASSERT_NE(r.elem, nullptr);
  EXPECT_EQ(r.elem->kind, Kind::Path);
  EXPECT_EQ(text(*r.elem), text_of("Vec<u8>"));

  Type shared = parse("&T");
  EXPECT_EQ(shared.lifetime, nullptr);
  EXPECT_FALSE(shared.mutable_);

  // `&&T` is a reference to a reference.
  Type twice = parse("&&T");
  // The outer reference takes the first `&` and its element starts at the second, so the element
  // reads `&T`, not `T`.
  ASSERT_EQ(twice.elem->kind, Kind::Reference);
  EXPECT_EQ(text(*twice.elem), text_of("&T"));

  Type ptr = parse("*mut u8");
  EXPECT_TRUE(ptr.mutable_);
  EXPECT_EQ(text(*ptr.elem), "u8");
  // `mutable_` is shared with references: `*mut` sets it and `*const` leaves it false.
  EXPECT_FALSE(parse("*const u8").mutable_);

  Type array = parse("[Option<T>; N + 1]");
  // For an array, `elem` is the part before the `;`, so the length `N + 1` must not show up in it.
  EXPECT_EQ(text(*array.elem), text_of("Option<T>"));
  // The temporary Type lives until the end of the full expression, and `text` has copied the
  // characters into a string by then.
  EXPECT_EQ(text(*parse("[u8]").elem), "u8");
  EXPECT_EQ(text(*parse("(u8)").elem), "u8");

  Type tuple = parse("(u8, &'a str, [T; 2])");
  ASSERT_EQ(tuple.elems.size(), 3u);
  EXPECT_EQ(text(*tuple.elems[1]), text_of("&'a str"));
  EXPECT_EQ(tuple.elems[2]->kind, Kind::Array);
  EXPECT_TRUE(parse("()").elems.empty());
  // The trailing comma makes this a tuple but adds no element, so the size is 1 and not 2.
  EXPECT_EQ(parse("(u8,)").elems.size(), 1u);
}

TEST_F(ParseTypeTest, InvisibleGroupStaysOneOpaqueType) {
  Type g = parse("«Option<T>»");
  ASSERT_EQ(g.kind, Kind::Group);
  ASSERT_NE(g.elem, nullptr);
  EXPECT_EQ(g.elem->kind, Kind::Path);
  EXPECT_EQ(g.elem->path.segments[0].ident->text, "Option");
  // The group counts as one token tree. Had the parser looked through it, the type would cover the
  // four trees `Option`, `<`, `T` and `>`.
  EXPECT_EQ(g.tokens.tree_count(), 1u);
  // Inside other types the group is an element like any other.
  Type v = parse("Vec<«u8»>");
  // The argument's type stays a Group and is not flattened to the Path of `u8` inside it.
  EXPECT_EQ(v.path.segments[0].args[0].type->kind, Kind::Group);
  Type r = parse("&«T»");
  EXPECT_EQ(r.elem->kind, Kind::Group);
}

TEST_F(ParseTypeTest, PlusIsLeftAloneWhereNotAllowed) {
  struct Case {
    const char* source;
    const char* consumed;
    Kind kind;
  };
  // With `+` refused, `A + B` is the Path `A`. With `+` allowed, the same form is a TraitObject,
  // as `Error + Send` is in the table of kinds.
  const Case cases[] = {
      {"dyn A + B", "dyn A", Kind::TraitObject},
      {"A + B", "A", Kind::Path},
      {"impl A + B", "impl A", Kind::ImplTrait},
      {"&dyn A + B", "&dyn A", Kind::Reference},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.source);
    Cursor c = Cursor::over(lex(tc.source));
    Result<Type> t = parse_type(c, /*allow_plus=*/false);
    ASSERT_TRUE(t.ok()) << t.error().message();
    EXPECT_EQ(t->kind, tc.kind);
    EXPECT_EQ(t->tokens.text(), text_of(tc.consumed));
    // The `+` must still be the next token, so the caller can treat it as its own.
    EXPECT_TRUE(c.peek_punct('+'));
  }
  // Reference elements never take `+`, even where the outer type could.
  Cursor c = Cursor::over(lex("&dyn A + B"));
  // Several bounds behind a reference need parentheses, as in `&(dyn Error + Send)` in the table
  // of kinds.
  ASSERT_TRUE(parse_type(c, true).ok());
  EXPECT_TRUE(c.peek_punct('+'));
}

TEST_F(ParseTypeTest, ParsingStopsAtTheTypesEnd) {
  // The parser leaves what follows a type for its caller.
  Cursor c = Cursor::over(lex("Vec<u8>, next"));
  ASSERT_TRUE(parse_type(c).ok());
  EXPECT_TRUE(c.peek_punct(','));
  Cursor d = Cursor::over(lex("u8 as i32"));
  // This is the shape of a cast such as `x as u8 as i32`: the type ends before the second `as`.
  ASSERT_TRUE(parse_type(d, false).ok());
  EXPECT_TRUE(d.peek_ident("as"));
}

// `covered` is the source text under the error's span. The path and string literal tests below use
// the same rows.
struct ErrorCase {
  const char* source;
  const char* message;
  const char* covered;
};

TEST_F(ParseTypeTest, ErrorsNameWhatWasExpected) {
  // Where tokens run out, the message gains the end-of-input prefix and the span falls on the
  // closing delimiter of the innermost group: `]` for `[u8;]`, but `}` for `Vec<u8`, since angle
  // brackets do not form a group. Otherwise the span covers the offending token, for `a::b::` just
  // the first `:` of the pair.
  const ErrorCase cases[] = {
      {"", "unexpected end of input, expected type", "}"},
      {"Vec<u8", "unexpected end of input, expected `,` or `>`", "}"},
      {"Vec<u8 u16>", "expected `,` or `>`", "u16"},
      {"&'a", "unexpected end of input, expected type", "}"},
      {"&mut", "unexpected end of input, expected type", "}"},
      {"*u8", "expected `mut` or `const`", "u8"},
      {"[u8;]", "unexpected end of input, expected expression", "]"},
      {"[u8 u8]", "expected `;`", "u8"},
      {"(u8 u16)", "expected `,`", "u16"},
      {"dyn", "unexpected end of input, expected trait bound", "}"},
      {"impl 3", "expected trait bound", "3"},
      {"fn", "unexpected end of input, expected parentheses", "}"},
      {"unsafe u8", "expected `fn`", "u8"},
      {"fn(...,  u8)", "unexpected token", "u8"},
      {"<T as Tr>", "unexpected end of input, expected `::`", "}"},
      {"<T as Tr>::", "unexpected end of input, expected identifier", "}"},
      {"<T Tr>::X", "expected `>`", "Tr"},
      {"?Sized", "expected type", "?"},
      {"struct", "expected type", "struct"},
      {"u8 u8", "unexpected token", "u8"},
      {"a::b::", "unexpected token", ":"},
      {"«u8 u8»", "unexpected token", "u8"},
      {"Fn(u8) ->", "unexpected end of input, expected type", "}"},
      {"for<'a>", "unexpected end of input, expected `fn` or trait bound", "}"},
      {"for<a> fn()", "expected lifetime", "a"},
  };
  for (const ErrorCase& tc : cases) {
    SCOPED_TRACE(tc.source);
    Diagnostic d = error(tc.source);
    EXPECT_EQ(d.message(), tc.message);
    EXPECT_EQ(covered(d), tc.covered);
  }
}

// Nesting far past the limit: the parser answers with the depth error
// instead of recursing (and must not crash doing so).
TEST_F(ParseTypeTest, DeepNestingFailsWithTheDepthError) {
  auto repeat = [](std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const int n = 5000;
  // Each source nests through a different form: arguments, delimiters, prefixes, return types,
  // qualified selfs and bounds. A recursive path in the parser that skipped the depth count would
  // show up in its own row.
  const std::string sources[] = {
      repeat("Vec<", n) + "u8" + repeat(">", n),
      repeat("(", n) + "u8" + repeat(")", n),
      repeat("[", n) + "u8" + repeat("]", n),
      repeat("&", n) + "u8",
      repeat("*const ", n) + "u8",
      repeat("«", n) + "u8" + repeat("»", n),
      repeat("fn() -> ", n) + "u8",
      repeat("<", n) + "T" + repeat(">::X", n),
      repeat("dyn Fn(", n) + "u8" + repeat(")", n),
      "Box<dyn " + repeat("(", n) + "Clone" + repeat(")", n) + ">",
      repeat("Fn() -> ", n) + "u8",
      repeat("Iterator<Item: ", n) + "Clone" + repeat(">", n),
  };
  for (const std::string& source : sources) {
    // The sources run to thousands of characters; 24 of them are enough to tell which form failed.
    SCOPED_TRACE(source.substr(0, 24));
    Cursor c = Cursor::over(lex(source));
    Result<Type> t = parse_type(c);
    ASSERT_FALSE(t.ok());
    // The message is the same whichever form hit the limit.
    EXPECT_EQ(t.error().message(), kTooDeepMessage);
  }
  // Just under the limit still parses.
  const int ok_depth = kMaxDepth / 2;
  // This puts `ok_depth` Vecs around one `u8`. The helper also checks that all the closing `>`
  // were consumed, not only that no error came back.
  Type t = parse(repeat("Vec<", ok_depth) + "u8" + repeat(">", ok_depth));
  EXPECT_EQ(t.kind, Kind::Path);
}

TEST_F(ParseTypeTest, ExprPaths) {
  struct Case {
    const char* source;
    const char* consumed;
  };
  // In a type `Vec<u8>` takes its arguments directly, but in an expression `a < b` is a
  // comparison, so only `a` is consumed. In `a::` no segment follows, so the `::` is left unread
  // and the call still succeeds.
  const Case cases[] = {
      {"f", "f"},
      {"a::b::c", "a::b::c"},
      {"::a::b", "::a::b"},
      {"Self::new", "Self::new"},
      {"self::f", "self::f"},
      {"crate::fmt::write", "crate::fmt::write"},
      {"super::super::f", "super::super::f"},
      {"<T as Tr>::f", "<T as Tr>::f"},
      {"<T>::f", "<T>::f"},
      {"<Vec<u8> as Default>::default", "<Vec<u8> as Default>::default"},
      {"f::<u8>", "f::<u8>"},
      {"Vec::<u8>::with_capacity", "Vec::<u8>::with_capacity"},
      {"r#fn::r#match", "r#fn::r#match"},
      // An expression path takes arguments only after `::`.
      {"a < b", "a"},
      {"a::b(x)", "a::b"},
      {"a::b, c", "a::b"},
      {"a::", "a"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.source);
    Cursor c = Cursor::over(lex(tc.source));
    Result<TokenRange> p = parse_expr_path(c);
    ASSERT_TRUE(p.ok()) << p.error().message();
    EXPECT_EQ(p->text(), text_of(tc.consumed));
  }

  // After a qualified self the `::` is required, so `<T as Tr>` alone is an error, whereas a plain
  // path may end after any segment.
  const ErrorCase errors[] = {
      {"3", "expected identifier", "3"},
      {"", "unexpected end of input, expected identifier", "}"},
      {"match", "expected identifier", "match"},
      {"<T as Tr>", "unexpected end of input, expected `::`", "}"},
      {"f::<u8", "unexpected end of input, expected `,` or `>`", "}"},
  };
  for (const ErrorCase& tc : errors) {
    SCOPED_TRACE(tc.source);
    // Wrapped in braces for the same reason as in the fixture's `error`: running out of input is
    // then reported at the `}`.
    Cursor c = Cursor::inside(lex("{" + std::string(tc.source) + "}").begin());
    Result<TokenRange> p = parse_expr_path(c);
    ASSERT_FALSE(p.ok());
    EXPECT_EQ(p.error().message(), tc.message);
    EXPECT_EQ(covered(p.error()), tc.covered);
  }
}

// Keywords cannot be path segments; everything that merely looks like one
// can (prefixes, longer words, other case, raw, contextual keywords and the
// words that start paths).
TEST_F(ParseTypeTest, KeywordsAreNotPathSegments) {
  // The words include ones in everyday use such as `fn`, ones only reserved such as `abstract`,
  // and the literal `true`. All are refused alike.
  const char* keywords[] = {"as",    "async", "await",  "dyn",      "fn",       "for",      "impl",
                            "in",    "match", "struct", "abstract", "continue", "override", "where",
                            "while", "yield", "try",    "true",     "unsized",  "mut"};
  for (const char* k : keywords) {
    SCOPED_TRACE(k);
    Cursor c = Cursor::over(lex(k));
    EXPECT_FALSE(parse_expr_path(c).ok());
  }
  // `asy` and `asyncs` sit on either side of `async`, so a check that compared only a prefix or
  // only a length would fail here. `r#fn` passes because the raw form is an identifier.
  const char* names[] = {"a",    "asy",         "asyncs", "Struct", "structs", "abstracts", "continued",
                         "r#fn", "r#as",        "self",   "Self",   "super",   "crate",     "union",
                         "gen",  "macro_rules", "raw",    "auto",   "safe",    "dyn_",      "_x"};
  for (const char* n : names) {
    SCOPED_TRACE(n);
    Cursor c = Cursor::over(lex(n));
    Result<TokenRange> p = parse_expr_path(c);
    ASSERT_TRUE(p.ok()) << p.error().message();
    // Each name is a single token, so nothing may be left after it.
    EXPECT_TRUE(c.eof());
  }
}

TEST_F(ParseTypeTest, AngleBracketedArgumentsOnTheirOwn) {
  Cursor c = Cursor::over(lex("<'a, u8, Item = T> rest"));
  Result<Vec<GenericArgument>> args = parse_angle_bracketed_args(c);
  ASSERT_TRUE(args.ok()) << args.error().message();
  ASSERT_EQ(args->size(), 3u);
  EXPECT_EQ((*args)[0].kind, GenericArgument::Kind::Lifetime);
  EXPECT_EQ((*args)[1].kind, GenericArgument::Kind::Type);
  EXPECT_EQ((*args)[2].kind, GenericArgument::Kind::AssocType);
  // Both angle brackets are consumed, and the cursor stops right behind the `>`.
  EXPECT_TRUE(c.peek_ident("rest"));

  Cursor empty = Cursor::over(lex("<>"));
  Result<Vec<GenericArgument>> none = parse_angle_bracketed_args(empty);
  // An empty list is a success with no arguments; a missing `<`, checked below, is an error
  // instead.
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());

  Cursor missing = Cursor::over(lex("u8"));
  EXPECT_EQ(parse_angle_bracketed_args(missing).error().message(), "expected `<`");
}

TEST_F(ParseTypeTest, IndexLiterals) {
  struct Case {
    const char* source;
    int64_t value;  // -1: "expected unsuffixed integer", -2: too large
  };
  // The largest value accepted is 4294967295, which is 2^32 - 1, and one more is already too
  // large. The 26-digit row does not fit in 64 bits either, so it must be reported and not wrapped
  // to a small index. Underscores and radix prefixes are read: `0x1f` is 16 + 15 = 31.
  const Case cases[] = {
      {"0", 0},
      {"7", 7},
      {"1_0", 10},
      {"0x1f", 31},
      {"0b101", 5},
      {"0o17", 15},
      {"4294967295", 4294967295},
      {"4294967296", -2},
      {"99999999999999999999999999", -2},
      {"1u32", -1},
      {"1usize", -1},
      {"1.0", -1},
      {"1e3", -1},
      {"\"0\"", -1},
      {"'a'", -1},
      {"x", -1},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.source);
    const TokenStream& ts = lex(tc.source);
    Result<uint32_t> r = parse_index_literal(*ts.begin());
    if (tc.value >= 0) {
      ASSERT_TRUE(r.ok()) << r.error().message();
      // The cast loses nothing, because the rows that are not negative stay within 32 bits.
      EXPECT_EQ(r.value(), static_cast<uint32_t>(tc.value));
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().message(),
                tc.value == -1 ? "expected unsuffixed integer" : "number too large to fit in target type");
      // The error covers the whole literal with its suffix, so `1u32` is marked in full.
      EXPECT_EQ(covered(r.error()), tc.source);
    }
  }
}

TEST_F(ParseTypeTest, StringLiterals) {
  struct Case {
    const char* source;
    const char* value;
  };
  const Case cases[] = {
      {"\"plain\"", "plain"},       {"\"a\\nb \\\"q\\\" \\u{41}\"", "a\nb \"q\" A"},
      {"r\"raw \\n\"", "raw \\n"},  {"r#\"has \"quotes\"\"#", "has \"quotes\""},
      {"«\"grouped\"»", "grouped"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.source);
    Cursor c = Cursor::over(lex(tc.source));
    Result<LitStr> s = parse_lit_str(c);
    ASSERT_TRUE(s.ok()) << s.error().message();
    EXPECT_EQ(s->value, tc.value);
    // The token kept is the literal itself, also in the grouped row, where the cursor starts at
    // the group around it. Here the group is looked through, unlike in `parse_type`.
    ASSERT_NE(s->token, nullptr);
    EXPECT_TRUE(s->token->is_literal());
    EXPECT_TRUE(c.eof());
  }
  // A byte string is refused although it is a literal written in quotes.
  const ErrorCase errors[] = {
      {"x", "expected string literal", "x"},
      {"1", "expected string literal", "1"},
      {"b\"bytes\"", "expected string literal", "b\"bytes\""},
      {"", "unexpected end of input, expected string literal", "}"},
  };
  for (const ErrorCase& tc : errors) {
    SCOPED_TRACE(tc.source);
    Cursor c = Cursor::inside(lex("{" + std::string(tc.source) + "}").begin());
    Result<LitStr> s = parse_lit_str(c);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message(), tc.message);
    EXPECT_EQ(covered(s.error()), tc.covered);
  }
}

}  // namespace
}  // namespace fx
