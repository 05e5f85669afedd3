// Derive inputs whole: attributes, visibility, generics, where clauses,
// struct/enum/union bodies, macro-substituted shapes, and the diagnostics
// for input that is not a struct, enum or union definition.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "syntax/parse.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

using tree::Attribute;
using tree::DeriveInput;
using tree::Fields;
using tree::GenericParam;

// Feeds Rust item source through lex and parse_derive_input and compares the resulting tree, piece
// by piece, with the text it should cover. Tests of valid input mostly go through the fixture's
// parse, while tests of rejected input call parse_derive_input themselves to read the error's
// message and the source it covers. Expected text of several tokens goes through text_of before it
// is compared. The nesting tests build their source from a repeated prefix and suffix sized by
// kMaxDepth, and the last ones run the parser on a thread whose stack size they choose.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class ParseItemTest : public testing::EngineTest {
 protected:
  // A rejected input is recorded with ADD_FAILURE because the ASSERT macros return void and cannot
  // be used in a function that returns a value. The caller then goes on with an empty item, so a
  // test that indexes attributes, fields or variants should assert their number first.
  DeriveInput parse(std::string_view source) {
    Result<DeriveInput> item = parse_derive_input(lex(source));
    if (!item.ok()) {
      ADD_FAILURE() << source << ": " << item.error().message() << " at `" << covered(item.error()) << "`";
      return DeriveInput{};
    }
    return std::move(item.value());
  }
  // Copies into a std::string so that EXPECT_EQ compares contents with a C string and prints both
  // sides on a mismatch.
  static std::string text(TokenRange r) { return std::string(r.text()); }

  // Parses `source` on a thread of its own with `stack` bytes of stack and
  // the fixture's context installed there (this thread waits meanwhile).
  void expect_parses_on_stack(const std::string& source, size_t stack) {
    // Generated sources repeat their prefix up to the depth limit, so only the first 30 characters
    // are used to label a failure.
    SCOPED_TRACE(source.substr(0, 30));
    struct Job {
      const TokenStream* input;
      Context* ctx;
      bool ok = false;
    } job{&lex(source), &ctx()};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // The size has to be in the attributes before pthread_create, since a thread's stack is fixed
    // when it is created.
    pthread_attr_setstacksize(&attr, stack);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes,
    // so everything the thread needs travels through the void pointer.
    auto run = [](void* arg) -> void* {
      Job* j = static_cast<Job*>(arg);
      ContextScope scope(*j->ctx);
      // Only the flag leaves the thread. The parse result is a temporary that dies at the end of
      // this statement, so destroying the tree also happens inside the context scope and has to
      // fit in the same stack.
      j->ok = parse_derive_input(*j->input).ok();
      return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &job), 0);
    // The join orders the thread's write of `ok` before the read below. Running out of stack would
    // normally end the whole test program, so a false `ok` means that the parser returned an
    // error, not that the stack was too small.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_TRUE(job.ok);
  }
};

TEST_F(ParseItemTest, NamedStructWithEverything) {
  DeriveInput item = parse(
      "/// Docs.\n"
      "#[error(\"failed {0}\")] #[a::b] #[c[x]] #[d{y}] #[cfg_attr(x, y = 1)]\n"
      "pub struct S<'a, 'b: 'a, T: ?Sized + Clone + 'a = u8, const N: usize = 3>\n"
      "where T: Iterator<Item = u8>, for<'c> &'c T: Copy, 'b: 'a, {\n"
      "  /// Field docs.\n"
      "  #[source] pub(crate) a: &'a T,\n"
      "  b: [u8; N],\n"
      "}");
  EXPECT_EQ(item.kind, DeriveInput::Kind::Struct);
  EXPECT_EQ(item.keyword->text, "struct");
  EXPECT_EQ(item.ident->text, "S");
  EXPECT_EQ(text(item.vis), "pub");

  // Attributes: path, style, and what each piece points at.
  ASSERT_EQ(item.attrs.size(), 6u);
  struct AttrCase {
    const char* path;
    Attribute::Style style;
    const char* whole;
  };
  const AttrCase attrs[] = {
      {"doc", Attribute::Style::NameValue, "#[doc = \" Docs.\"]"},
      {"error", Attribute::Style::List, "#[error(\"failed {0}\")]"},
      {"a::b", Attribute::Style::Path, "#[a::b]"},
      {"c", Attribute::Style::List, "#[c[x]]"},
      {"d", Attribute::Style::List, "#[d{y}]"},
      {"cfg_attr", Attribute::Style::List, "#[cfg_attr(x, y = 1)]"},
  };
  // The loop is bounded by the parsed attributes but also indexes the expected rows, so the size
  // assertion above is what keeps it within both arrays.
  for (size_t i = 0; i < item.attrs.size(); ++i) {
    SCOPED_TRACE(attrs[i].whole);
    const Attribute& a = item.attrs[i];
    EXPECT_EQ(text(a.path), text_of(attrs[i].path));
    EXPECT_EQ(a.style, attrs[i].style);
    EXPECT_EQ(text(a.tokens()), text_of(attrs[i].whole));
    EXPECT_TRUE(a.pound->is_punct('#'));
    EXPECT_TRUE(a.bracket->is_group(Delimiter::Bracket));
  }
  EXPECT_TRUE(item.attrs[1].path_is("error"));
  // The path is compared as a whole: `a::b` does not match its first segment.
  EXPECT_FALSE(item.attrs[2].path_is("a"));
  EXPECT_TRUE(item.attrs[1].list->is_group(Delimiter::Parenthesis));
  EXPECT_TRUE(item.attrs[3].list->is_group(Delimiter::Bracket));
  EXPECT_TRUE(item.attrs[4].list->is_group(Delimiter::Brace));
  EXPECT_TRUE(item.attrs[0].eq->is_punct('='));
  // The value starts after the `=` and keeps the literal's quotes, along with the space that
  // followed the three slashes.
  EXPECT_EQ(text(item.attrs[0].value), text_of("\" Docs.\""));

  // Generics.
  const tree::Generics& g = item.generics;
  ASSERT_NE(g.lt, nullptr);
  ASSERT_NE(g.gt, nullptr);
  ASSERT_EQ(g.params.size(), 4u);
  EXPECT_TRUE(g.has_type_params());
  EXPECT_TRUE(g.has_lifetime_params());
  EXPECT_EQ(g.params[0].kind, GenericParam::Kind::Lifetime);
  // A lifetime is held as two tokens, the apostrophe and the name, so the name reads `a` and not
  // `'a`.
  EXPECT_EQ(g.params[0].ident->text, "a");
  EXPECT_TRUE(g.params[0].apostrophe->is_punct('\''));
  EXPECT_FALSE(g.params[0].has_colon);
  EXPECT_TRUE(g.params[1].has_colon);
  EXPECT_EQ(text(g.params[1].bounds), text_of("'a"));
  EXPECT_EQ(g.params[2].kind, GenericParam::Kind::Type);
  EXPECT_EQ(g.params[2].ident->text, "T");
  EXPECT_EQ(text(g.params[2].bounds), text_of("?Sized + Clone + 'a"));
  EXPECT_EQ(text(g.params[2].default_value), "u8");
  // The parameter's own tokens span name, bounds and default, whereas `bounds` stops before the
  // `=` and `default_value` starts after it.
  EXPECT_EQ(text(g.params[2].tokens), text_of("T: ?Sized + Clone + 'a = u8"));
  EXPECT_EQ(g.params[3].kind, GenericParam::Kind::Const);
  EXPECT_EQ(g.params[3].ident->text, "N");
  ASSERT_NE(g.params[3].const_type, nullptr);
  EXPECT_EQ(text(g.params[3].const_type->tokens), "usize");
  EXPECT_EQ(text(g.params[3].default_value), "3");

  // Where clause: predicates as tokens, the trailing comma noticed.
  ASSERT_TRUE(g.where_clause.has_value());
  const tree::WhereClause& w = *g.where_clause;
  EXPECT_TRUE(w.where->is_ident("where"));
  // The comma before the brace ends the third predicate without starting a fourth. It shows up
  // only in `trailing_comma` and in the clause's full tokens, checked below.
  ASSERT_EQ(w.predicates.size(), 3u);
  EXPECT_EQ(text(w.predicates[0]), text_of("T: Iterator<Item = u8>"));
  EXPECT_EQ(text(w.predicates[1]), text_of("for<'c> &'c T: Copy"));
  EXPECT_EQ(text(w.predicates[2]), text_of("'b: 'a"));
  EXPECT_TRUE(w.trailing_comma);
  EXPECT_EQ(text(w.tokens), text_of("where T: Iterator<Item = u8>, for<'c> &'c T: Copy, 'b: 'a,"));

  // Fields.
  EXPECT_EQ(item.fields.style, Fields::Style::Named);
  ASSERT_TRUE(item.fields.group->is_group(Delimiter::Brace));
  ASSERT_EQ(item.fields.fields.size(), 2u);
  const tree::Field& a = item.fields.fields[0];
  EXPECT_EQ(a.ident->text, "a");
  // The field's doc comment is attribute 0, so `#[source]` is found at index 1.
  ASSERT_EQ(a.attrs.size(), 2u);
  EXPECT_TRUE(a.attrs[1].path_is("source"));
  EXPECT_EQ(text(a.vis), text_of("pub(crate)"));
  EXPECT_EQ(a.ty.kind, tree::Type::Kind::Reference);
  // A field's tokens run from its first attribute to the end of its type and leave out the comma
  // that follows.
  EXPECT_EQ(text(a.tokens), text_of("#[doc = \" Field docs.\"] #[source] pub(crate) a: &'a T"));
  const tree::Field& b = item.fields.fields[1];
  EXPECT_TRUE(b.vis.empty());
  EXPECT_EQ(b.ty.kind, tree::Type::Kind::Array);
}

TEST_F(ParseItemTest, ItemTokensCoverTheWholeInput) {
  const char* source = "#[x] pub(super) enum E<T> where T: Copy { A(T), B { x: u8 } = 3 }";
  Result<DeriveInput> item = parse_derive_input(lex(source));
  ASSERT_TRUE(item.ok());
  // Wrapping the range in a diagnostic lets covered() turn it back into source text, and the
  // result is compared with the input as written. It therefore has to begin at the `#` of the
  // attribute and end at the closing brace; the message is a filler.
  EXPECT_EQ(covered(Diagnostic::over(item->tokens, "m")), source);
}

// One row of BodyShapes. The test does not read `style` for an enum, so the Unit in those rows is
// a filler. A null `where_clause` differs from the text \"where\": the first means no clause at
// all, the second a clause that is present but has no predicates.
struct ShapeCase {
  const char* source;
  DeriveInput::Kind kind;
  Fields::Style style;
  size_t count;              // fields, or variants for an enum
  const char* where_clause;  // text, or null when absent
};

TEST_F(ParseItemTest, BodyShapes) {
  const ShapeCase cases[] = {
      {"struct S;", DeriveInput::Kind::Struct, Fields::Style::Unit, 0, nullptr},
      {"struct S {}", DeriveInput::Kind::Struct, Fields::Style::Named, 0, nullptr},
      {"struct S();", DeriveInput::Kind::Struct, Fields::Style::Unnamed, 0, nullptr},
      {"struct S(u8);", DeriveInput::Kind::Struct, Fields::Style::Unnamed, 1, nullptr},
      {"struct S(pub u8, Vec<u8>,);", DeriveInput::Kind::Struct, Fields::Style::Unnamed, 2, nullptr},
      {"struct S<T>(T) where T: Clone;", DeriveInput::Kind::Struct, Fields::Style::Unnamed, 1,
       "where T: Clone"},
      {"struct S<T> where T: Clone;", DeriveInput::Kind::Struct, Fields::Style::Unit, 0, "where T: Clone"},
      {"struct S<T> where T: Clone { t: T }", DeriveInput::Kind::Struct, Fields::Style::Named, 1,
       "where T: Clone"},
      {"struct S<T> where {}", DeriveInput::Kind::Struct, Fields::Style::Named, 0, "where"},
      {"struct S<T> where T: {}", DeriveInput::Kind::Struct, Fields::Style::Named, 0, "where T:"},
      {"struct S { a: u8, b: u8, }", DeriveInput::Kind::Struct, Fields::Style::Named, 2, nullptr},
      {"enum E {}", DeriveInput::Kind::Enum, Fields::Style::Unit, 0, nullptr},
      {"enum E<T> where T: Copy { A, }", DeriveInput::Kind::Enum, Fields::Style::Unit, 1, "where T: Copy"},
      {"union U { a: u8, b: f32 }", DeriveInput::Kind::Union, Fields::Style::Named, 2, nullptr},
      {"union U<T: Copy> where T: 'static { t: T }", DeriveInput::Kind::Union, Fields::Style::Named, 1,
       "where T: 'static"},
  };
  for (const ShapeCase& tc : cases) {
    SCOPED_TRACE(tc.source);
    DeriveInput item = parse(tc.source);
    EXPECT_EQ(item.kind, tc.kind);
    if (tc.kind == DeriveInput::Kind::Enum) {
      EXPECT_EQ(item.variants.size(), tc.count);
    } else {
      EXPECT_EQ(item.fields.style, tc.style);
      EXPECT_EQ(item.fields.fields.size(), tc.count);
      // The group tells a unit struct from an empty one: `struct S;` has none, while `struct S {}`
      // and `struct S();` have zero fields but still keep their delimiters.
      EXPECT_EQ(item.fields.group == nullptr, tc.style == Fields::Style::Unit);
    }
    if (tc.where_clause == nullptr) {
      EXPECT_FALSE(item.generics.where_clause.has_value());
    } else {
      ASSERT_TRUE(item.generics.where_clause.has_value());
      EXPECT_EQ(text(item.generics.where_clause->tokens), text_of(tc.where_clause));
    }
  }
}

TEST_F(ParseItemTest, EnumVariantsAndDiscriminants) {
  DeriveInput item = parse(
      "enum E {\n"
      "  #[error(\"a\")] A,\n"
      "  B(u8, #[source] String),\n"
      "  C { x: u8, r#type: T },\n"
      "  D = 1 + 2,\n"
      "  E = f(a, b),\n"
      "  F = { let x = 1; x },\n"
      "  G = -1,\n"
      "  H = f::<u8, u16>(1, 2) + g::<(), ()>,\n"
      "  I = <T as Tr<u8, u8>>::X * 2,\n"
      "  J = 1 as Alias<u8, u8>,\n"
      "  K = a < b && c > d,\n"
      "}");
  ASSERT_EQ(item.variants.size(), 11u);
  const tree::Variant& a = item.variants[0];
  EXPECT_EQ(a.ident->text, "A");
  ASSERT_EQ(a.attrs.size(), 1u);
  EXPECT_TRUE(a.attrs[0].path_is("error"));
  EXPECT_EQ(a.fields.style, Fields::Style::Unit);
  EXPECT_TRUE(a.discriminant.empty());
  EXPECT_EQ(text(a.tokens), text_of("#[error(\"a\")] A"));

  const tree::Variant& b = item.variants[1];
  EXPECT_EQ(b.fields.style, Fields::Style::Unnamed);
  ASSERT_EQ(b.fields.fields.size(), 2u);
  // Tuple fields have no name, which is stored as a null pointer, so code that reads `ident` has
  // to check the field style or the pointer first.
  EXPECT_EQ(b.fields.fields[0].ident, nullptr);
  EXPECT_TRUE(b.fields.fields[1].attrs[0].path_is("source"));
  EXPECT_EQ(text(b.fields.fields[1].ty.tokens), "String");

  const tree::Variant& c = item.variants[2];
  EXPECT_EQ(c.fields.style, Fields::Style::Named);
  ASSERT_EQ(c.fields.fields.size(), 2u);
  // A raw identifier keeps its `r#` prefix in the token text.
  EXPECT_EQ(c.fields.fields[1].ident->text, "r#type");

  // The last row uses `<` and `>` as comparisons, unlike the rows before it where they enclose
  // type arguments, so the parser has to tell the two uses apart by what comes before the `<`.
  const char* discriminants[] = {"1 + 2",
                                 "f(a, b)",
                                 "{ let x = 1; x }",
                                 "-1",
                                 "f::<u8, u16>(1, 2) + g::<(), ()>",
                                 "<T as Tr<u8, u8>>::X * 2",
                                 "1 as Alias<u8, u8>",
                                 "a < b && c > d"};
  // The first three variants have no discriminant, so row i belongs to variant 3 + i: row 0 is D
  // and row 7 is K, at index 10, the last of the eleven.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(discriminants[i]);
    const tree::Variant& v = item.variants[3 + i];
    EXPECT_EQ(v.fields.style, Fields::Style::Unit);
    EXPECT_EQ(text(v.discriminant), text_of(discriminants[i]));
  }
  EXPECT_EQ(text(item.variants[3].tokens), text_of("D = 1 + 2"));

  // A `::` that ends the discriminant is kept as written, not read past.
  DeriveInput tail = parse("enum E { A = a:: }");
  EXPECT_EQ(text(tail.variants[0].discriminant), text_of("a::"));
}

// `<<` after an operand is a shift: its second `<` opens no generic
// arguments or qualified path, and a qualified path may follow it.
TEST_F(ParseItemTest, ShiftOperatorsInDiscriminants) {
  const char* rows[] = {
      "1 << 0",         "X << 1",         "1 << 2 >> 1",         "(1 << 3) | 1 << 4", "1 << <T as Tr>::N",
      "f::<u8>() << 1", "(1 as u8) << 2", "1 <= 2 && 3 << 1 > 2"};
  for (const char* expr : rows) {
    SCOPED_TRACE(expr);
    // The second variant shows where the expression stopped. If a `<` of the shift were read as an
    // opening bracket, the parser would look for its `>` beyond the comma, and B would be lost or
    // the parse would fail.
    DeriveInput item = parse(std::string("enum E { A = ") + expr + ", B }");
    ASSERT_EQ(item.variants.size(), 2u);
    EXPECT_EQ(text(item.variants[0].discriminant), text_of(expr));
    EXPECT_EQ(item.variants[1].ident->text, "B");
  }
}

TEST_F(ParseItemTest, VisibilityForms) {
  struct Case {
    const char* source;
    const char* vis;
  };
  const Case cases[] = {
      {"struct S;", ""},
      {"pub struct S;", "pub"},
      {"pub(crate) struct S;", "pub(crate)"},
      {"pub(super) struct S;", "pub(super)"},
      {"pub(self) struct S;", "pub(self)"},
      {"pub(in crate::a::b) struct S;", "pub(in crate::a::b)"},
      {"pub(in super) struct S;", "pub(in super)"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.source);
    DeriveInput item = parse(tc.source);
    // With no visibility written the range is empty, which compares equal to the empty text of the
    // first row.
    EXPECT_EQ(text(item.vis), text_of(tc.vis));
  }

  // After `pub`, a group that is not a restriction is a tuple field's type.
  DeriveInput tuple = parse("struct S(pub (u8, u8), pub(crate) u8, pub (crate::T));");
  // The third field is the subtle one: `(crate::T)` begins with `crate` as a restriction does, but
  // more tokens follow, so the group is read as a parenthesised type and the visibility is just
  // `pub`.
  ASSERT_EQ(tuple.fields.fields.size(), 3u);
  EXPECT_EQ(text(tuple.fields.fields[0].vis), "pub");
  EXPECT_EQ(tuple.fields.fields[0].ty.kind, tree::Type::Kind::Tuple);
  EXPECT_EQ(text(tuple.fields.fields[1].vis), text_of("pub(crate)"));
  EXPECT_EQ(text(tuple.fields.fields[1].ty.tokens), "u8");
  EXPECT_EQ(text(tuple.fields.fields[2].vis), "pub");
  EXPECT_EQ(tuple.fields.fields[2].ty.kind, tree::Type::Kind::Paren);
}

// What macro_rules! substitution hands a derive: `$vis`, `$ty`, `$lit` and
// `$meta` fragments in invisible groups.
TEST_F(ParseItemTest, MacroSubstitutedShapes) {
  // The guillemets mark the invisible groups in the test source. The pair with nothing between
  // them is what an empty `$vis` leaves behind, and it stands where a visibility would.
  DeriveInput item = parse(
      "#[error(«\"msg {}\"», «x»)] «pub(crate)» struct S {\n"
      "  «pub» a: «Vec<u8>»,\n"
      "  «» b: «&'static str»,\n"
      "}");
  ASSERT_EQ(item.attrs.size(), 1u);
  EXPECT_TRUE(item.attrs[0].path_is("error"));
  // The visibility is a single tree, the invisible group itself, and not the two trees `pub` and
  // `(crate)`. Its text still compares equal to the plain form, so reading text does not reveal
  // the group.
  EXPECT_EQ(item.vis.tree_count(), 1u);
  EXPECT_EQ(text(item.vis), text_of("pub(crate)"));
  ASSERT_EQ(item.fields.fields.size(), 2u);
  EXPECT_EQ(text(item.fields.fields[0].vis), "pub");
  // A substituted type keeps its invisible group as a node of its own. Code that looks for a path
  // or a reference has to step through Group first.
  EXPECT_EQ(item.fields.fields[0].ty.kind, tree::Type::Kind::Group);
  EXPECT_EQ(item.fields.fields[1].ident->text, "b");
  EXPECT_EQ(item.fields.fields[1].ty.kind, tree::Type::Kind::Group);

  // A tuple field's type may follow an empty `$vis`.
  DeriveInput tuple = parse("struct T(«» u8, «pub» «u16»);");
  // The empty group has to be consumed as the visibility and not as the type, otherwise `u8` would
  // be left over. In the second field both parts are groups, and the first is the visibility
  // because it holds `pub`.
  ASSERT_EQ(tuple.fields.fields.size(), 2u);
  EXPECT_EQ(tuple.fields.fields[0].ty.kind, tree::Type::Kind::Path);
  EXPECT_EQ(tuple.fields.fields[1].ty.kind, tree::Type::Kind::Group);

  // A `$meta` fragment inside the brackets.
  DeriveInput meta = parse("#[«error(\"x\")»] #[«source»] struct M;");
  ASSERT_EQ(meta.attrs.size(), 2u);
  // The parser looks through the group: path and style are the same as if the attribute's contents
  // had been written directly between the brackets.
  EXPECT_TRUE(meta.attrs[0].path_is("error"));
  EXPECT_EQ(meta.attrs[0].style, Attribute::Style::List);
  EXPECT_TRUE(meta.attrs[1].path_is("source"));
  EXPECT_EQ(meta.attrs[1].style, Attribute::Style::Path);
}

TEST_F(ParseItemTest, AttributePathIsOnlyASingleIdentifier) {
  struct Case {
    const char* attr;
    bool is_error;
  };
  // The rows cover the three attribute styles, which must not affect the match, and then the near
  // misses: a raw identifier, a leading `::`, longer paths on either side, and a name that merely
  // starts the same way.
  const Case cases[] = {
      {"#[error]", true},    {"#[error(\"x\")]", true}, {"#[error = \"x\"]", true}, {"#[r#error]", false},
      {"#[::error]", false}, {"#[a::error]", false},    {"#[errors]", false},       {"#[error::a]", false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.attr);
    DeriveInput item = parse(std::string(tc.attr) + " struct S;");
    ASSERT_EQ(item.attrs.size(), 1u);
    EXPECT_EQ(item.attrs[0].path_is("error"), tc.is_error);
  }
}

TEST_F(ParseItemTest, GenericParamForms) {
  DeriveInput item = parse(
      "struct S<#[cfg(x)] 'a, F: Fn(u8) -> u8 + Send, G: for<'b> Fn(&'b u8), H: (?Sized), I: ~const Tr,"
      " J: Iterator<Item: Clone> + 'a +, K = Vec<u8>, const M: i32 = -1, const N: u8 = { 1 + 2 },"
      " const O: bool = true, const P: usize = Q, L:,>;");
  const auto& p = item.generics.params;
  // The comma after `L:` closes the list without adding a thirteenth parameter.
  ASSERT_EQ(p.size(), 12u);
  ASSERT_EQ(p[0].attrs.size(), 1u);
  EXPECT_EQ(text(p[0].tokens), text_of("#[cfg(x)] 'a"));
  // The `>` of the `->` must not be taken for the end of the parameter list, and the return type
  // still belongs to the bounds.
  EXPECT_EQ(text(p[1].bounds), text_of("Fn(u8) -> u8 + Send"));
  EXPECT_EQ(text(p[2].bounds), text_of("for<'b> Fn(&'b u8)"));
  EXPECT_EQ(text(p[3].bounds), text_of("(?Sized)"));
  EXPECT_EQ(text(p[4].bounds), text_of("~const Tr"));
  // The colon inside the angle brackets belongs to the associated type, and the trailing `+` stays
  // in the bounds as written.
  EXPECT_EQ(text(p[5].bounds), text_of("Iterator<Item: Clone> + 'a +"));
  EXPECT_FALSE(p[6].has_colon);
  EXPECT_EQ(text(p[6].default_value), text_of("Vec<u8>"));
  EXPECT_EQ(text(p[7].default_value), text_of("-1"));
  EXPECT_EQ(text(p[8].default_value), text_of("{ 1 + 2 }"));
  EXPECT_EQ(text(p[9].default_value), "true");
  EXPECT_EQ(text(p[10].default_value), "Q");
  EXPECT_EQ(p[11].ident->text, "L");
  // A colon with nothing after it is accepted. `has_colon` is what tells `L:` from a plain `L`,
  // since both have empty bounds.
  EXPECT_TRUE(p[11].has_colon);
  EXPECT_TRUE(p[11].bounds.empty());
}

TEST_F(ParseItemTest, ErrorsCoverTheOffendingSource) {
  struct Case {
    const char* source;
    const char* message;
    const char* covered;
  };
  // The third column is the source the error points at. Input that ends at the top level has
  // nothing to point at, so the text is empty; input that ends inside a group points at the
  // closing delimiter, as `struct S { a: }` does at its brace. In the row with `=>`, the `=` is
  // read as the start of a default and the error lands on the `>` alone.
  const Case cases[] = {
      {"fn f() {}", "expected one of: `struct`, `enum`, `union`", "fn"},
      {"pub impl X {}", "expected one of: `struct`, `enum`, `union`", "impl"},
      {"#![inner] struct S;", "expected one of: `struct`, `enum`, `union`", "#"},
      {"", "unexpected end of input, expected one of: `struct`, `enum`, `union`", ""},
      {"struct", "unexpected end of input, expected identifier", ""},
      {"struct 3;", "expected identifier", "3"},
      {"struct S {} extra", "unexpected token", "extra"},
      {"struct S; struct T;", "unexpected token", "struct"},
      {"struct S(u8)", "unexpected end of input, expected `;`", ""},
      {"struct S(u8) {}", "expected `;`", "{}"},
      {"struct S = 1;", "expected one of: `where`, parentheses, curly braces, `;`", "="},
      {"struct S where T: Copy [u8];", "expected curly braces or `;`", "[u8]"},
      {"struct S<T {}", "expected `,` or `>`", "{}"},
      {"struct S<3> {}", "expected one of: lifetime, `const`, identifier", "3"},
      {"struct S<const N> {}", "expected `:`", ">"},
      {"struct S<const N: usize => {}", "expected expression", ">"},
      {"struct S where T {}", "expected `:`", "{}"},
      {"struct S { a u8 }", "expected `:`", "u8"},
      {"struct S { a: u8 b: u8 }", "expected `,`", "b"},
      {"struct S { a: Vec<u8 }", "unexpected end of input, expected `,` or `>`", "}"},
      {"struct S { a: }", "unexpected end of input, expected type", "}"},
      {"struct S(u8 u8);", "expected `,`", "u8"},
      {"enum E;", "expected curly braces", ";"},
      {"enum E { A = }", "unexpected end of input, expected expression", "}"},
      {"enum E { A = , B }", "expected expression", ","},
      {"enum E { A B }", "expected `,`", "B"},
      {"enum E { A = f::<u8 }", "unexpected end of input, expected `,` or `>`", "}"},
      {"enum E { A = <T as Tr }", "unexpected end of input, expected `>`", "}"},
      {"enum E { 1 }", "expected identifier", "1"},
      {"union U(u8);", "expected curly braces", "(u8)"},
      {"#[a b] struct S;", "unexpected token", "b"},
      {"#[a(x) y] struct S;", "unexpected token", "y"},
      {"#[doc =] struct S;", "unexpected end of input, expected expression", "]"},
      {"#[] struct S;", "unexpected end of input, expected identifier", "]"},
      {"#[3] struct S;", "expected identifier", "3"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.source);
    Result<DeriveInput> item = parse_derive_input(lex(tc.source));
    // The error may only be read once the parse is known to have failed, so this has to be an
    // ASSERT. It leaves the test at once, and the rows after it do not run.
    ASSERT_FALSE(item.ok());
    EXPECT_EQ(item.error().message(), tc.message);
    EXPECT_EQ(covered(item.error()), tc.covered);
  }
}

TEST_F(ParseItemTest, DeeplyNestedFieldTypesFailCleanly) {
  // Each opening bracket gets its closing one, so the text is well formed and depth is the only
  // reason to reject it.
  std::string deep = "struct S { f: ";
  for (int i = 0; i < kMaxDepth + 1; ++i) deep += "Option<";
  deep += "u8";
  for (int i = 0; i < kMaxDepth + 1; ++i) deep += ">";
  deep += " }";
  Result<DeriveInput> item = parse_derive_input(lex(deep));
  ASSERT_FALSE(item.ok());
  EXPECT_EQ(item.error().message(), kTooDeepMessage);

  // The same limit applies to bounds: parentheses around a trait nest without any type arguments,
  // so this reaches the limit by a different route from the field type above.
  std::string bounds = "struct S<T: ";
  for (int i = 0; i < kMaxDepth + 1; ++i) bounds += "(";
  bounds += "Clone";
  for (int i = 0; i < kMaxDepth + 1; ++i) bounds += ")";
  bounds += ">;";
  Result<DeriveInput> bounded = parse_derive_input(lex(bounds));
  ASSERT_FALSE(bounded.ok());
  EXPECT_EQ(bounded.error().message(), kTooDeepMessage);
}

// The deepest nesting the parser accepts in the grammar's costliest cycles.
std::vector<std::string> costliest_cycles() {
  // With n = 2 the first source would be `struct S { f: Vec<Vec<u8>> }` and the fourth would hold
  // `<<T>::X>::X`. The count has to stay within what the parser accepts, because
  // expect_parses_on_stack fails on any rejected source; raising it would test the limit and not
  // the stack.
  const int n = kMaxDepth - 2;
  return {
      "struct S { f: " + repeat("Vec<", n) + "u8" + repeat(">", n) + " }",
      "struct S { f: " + repeat("Iterator<Item = ", n) + "u8" + repeat(">", n) + " }",
      "struct S { f: " + repeat("Iterator<Item: ", n) + "Clone" + repeat(">", n) + " }",
      "struct S { f: " + repeat("<", n) + "T" + repeat(">::X", n) + " }",
      "struct S<T: " + repeat("(", n) + "Clone" + repeat(")", n) + ">;",
  };
}

// rustc runs a derive on a thread with an 8 MiB stack. The deepest nesting
// the parser accepts, in the grammar's costliest cycles, must fit there
// (in this unoptimised build, which has the largest frames).
TEST_F(ParseItemTest, DeepestAcceptedNestingFitsInACompilerThreadStack) {
  // 8u << 20 is 8 * 1,048,576 = 8,388,608 bytes.
  for (const std::string& source : costliest_cycles()) expect_parses_on_stack(source, 8u << 20);
}

// The nested grammar runs on an explicit stack, so the parser's own stack
// does not grow with nesting: the deepest accepted nesting of each of the
// grammar's cycles parses on a 64 KiB stack, far less than recursion per
// level would need.
TEST_F(ParseItemTest, DeepestAcceptedNestingParsesOnASmallStack) {
  // This has to match the depth used in costliest_cycles, so that the rows added here nest as far
  // as the ones taken from there.
  const int n = kMaxDepth - 2;
  std::vector<std::string> sources = costliest_cycles();
  // The two Box rows nest two constructs in each repetition, such as a Box and the Fn inside it,
  // so they repeat n / 2 times to stay within the same depth. The suffix `,)` makes every level a
  // one-element tuple: with n = 2 the type reads `((u8,),)`, where a bare `)` would give
  // parenthesised types.
  sources.insert(sources.end(),
                 {
                     "struct S { f: " + repeat("&'a ", n) + "u8 }",
                     "struct S { f: " + repeat("*const ", n) + "u8 }",
                     "struct S(" + repeat("(", n) + "u8" + repeat(",)", n) + ");",
                     "struct S { f: " + repeat("[", n) + "u8" + repeat("; 1]", n) + " }",
                     "struct S { f: " + repeat("«", n) + "u8" + repeat("»", n) + " }",
                     "struct S { f: " + repeat("fn() -> ", n) + "u8 }",
                     "struct S { f: " + repeat("for<'a> fn(", n) + "u8" + repeat(")", n) + " }",
                     "struct S { f: " + repeat("Box<dyn Fn(", n / 2) + "u8" + repeat(")>", n / 2) + " }",
                     "struct S { f: " + repeat("Box<impl Into<", n / 2) + "u8" + repeat(">>", n / 2) + " }",
                     "struct S<T> where T: " + repeat("Into<", n) + "u8" + repeat(">", n) + ";",
                     "enum E { A = f::<" + repeat("Vec<", n) + "u8" + repeat(">", n) + ">() }",
                 });
  // The shift gives 64 * 1024 = 65,536 bytes, 1/128 of the stack in the test above, and the shared
  // sources run again here under that tighter bound.
  for (const std::string& source : sources) expect_parses_on_stack(source, size_t{64} << 10);
}

}  // namespace
}  // namespace fx
