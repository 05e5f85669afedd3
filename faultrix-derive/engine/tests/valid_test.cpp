// Validation: every rule's message with the source text it covers, which
// rule wins when several are broken, what passes, and borrowed-source
// detection on types.
#include "derive/valid.h"

#include "derive/ast.h"
#include "syntax/parse.h"
#include "tests/support/testing.h"

namespace fx {
namespace {

using testing::ErrorCase;

class ValidTest : public testing::EngineTest {
 protected:
  // Builds the model (which must succeed) and validates it.
  Status validate(std::string_view source) {
    Result<Input> built = model(source);
    if (!built.ok()) {
      ADD_FAILURE() << "model failed: " << built.error().message() << " in " << source;
      return built.take_error();
    }
    return built->validate();
  }
};

TEST_F(ValidTest, EveryMessageAtItsSpan) {
  const ErrorCase cases[] = {
      // Field-only attributes on the item, on the enum, on a variant.
      {"#[from] struct S(E);", "not expected here; the #[from] attribute belongs on a specific field",
       "#[from]"},
      {"#[source] enum E {}", "not expected here; the #[source] attribute belongs on a specific field",
       "#[source]"},
      {"enum E { #[error(\"x\")] #[backtrace] A }",
       "not expected here; the #[backtrace] attribute belongs on a specific field", "#[backtrace]"},
      // Display forms that exclude each other.
      {"#[error(transparent)] #[error(\"m\")] struct S(E);",
       "cannot have both #[error(transparent)] and a display attribute", "#[error(\"m\")]"},
      {"enum E { #[error(fmt = f)] #[error(transparent)] A(E) }",
       "cannot have both #[error(transparent)] and #[error(fmt = ...)]", "#[error(fmt = f)]"},
      {"#[error(\"m\")] #[error(fmt = f)] struct S;",
       "cannot have both #[error(fmt = ...)] and a format arguments attribute", "#[error(\"m\")]"},
      // Transparent: the struct rule points at the attribute, the variant
      // rule at the variant.
      {"#[error(transparent)] struct S(E, E);", "#[error(transparent)] requires exactly one field",
       "#[error(transparent)]"},
      {"#[error(transparent)] struct S;", "#[error(transparent)] requires exactly one field",
       "#[error(transparent)]"},
      {"enum E { #[error(transparent)] A }", "#[error(transparent)] requires exactly one field",
       "#[error(transparent)] A"},
      {"enum E { #[error(transparent)] A { a: E, b: E } }",
       "#[error(transparent)] requires exactly one field", "#[error(transparent)] A { a: E, b: E }"},
      {"#[error(transparent)] struct S(#[source] E);", "transparent error struct can't contain #[source]",
       "#[source]"},
      {"enum E { #[error(transparent)] A(#[source] E) }", "transparent variant can't contain #[source]",
       "#[source]"},
      {"#[error(fmt = f)] struct S;",
       "#[error(fmt = ...)] is only supported in enums; for a struct, handwrite your own Display impl",
       "#[error(fmt = f)]"},
      // Across fields: the second attribute is reported.
      {"struct S { #[from] a: E, #[ from ] b: E }", "duplicate #[from] attribute", "#[ from ]"},
      {"struct S { #[source] a: E, #[ source ] b: E }", "duplicate #[source] attribute", "#[ source ]"},
      {"struct S { #[backtrace] a: Backtrace, #[ backtrace ] b: Backtrace }",
       "duplicate #[backtrace] attribute", "#[ backtrace ]"},
      {"struct S { #[error(transparent)] a: E }",
       "#[error(transparent)] needs to go outside the enum or struct, not on an individual field",
       "#[error(transparent)]"},
      {"struct S { #[from] a: E, #[source] b: E }",
       "#[from] is only supported on the source field, not any other field", "#[from]"},
      {"struct S { #[from] a: E, b: u8 }", "deriving From requires no fields other than source and backtrace",
       "#[from]"},
      {"struct S { #[source] a: &'a E }",
       "non-static lifetimes are not allowed in the source of an error, because std::error::Error requires "
       "the "
       "source is dyn Error + 'static",
       "&'a E"},
      {"enum E { A(#[from] Cow<'a, str>) }",
       "non-static lifetimes are not allowed in the source of an error, because std::error::Error requires "
       "the "
       "source is dyn Error + 'static",
       "Cow<'a, str>"},
      // The message and fmt forms describe a whole error.
      {"struct S { #[error(\"m\")] a: E }",
       "not expected here; the #[error(...)] attribute belongs on top of a struct or an enum variant",
       "#[error(\"m\")]"},
      {"enum E { #[error(\"v\")] A { #[error(fmt = f)] a: E } }",
       "not expected here; the #[error(...)] attribute belongs on top of a struct or an enum variant",
       "#[error(fmt = f)]"},
      {"enum E { #[error(\"a\")] A, /// doc\n B(u8) }", "missing #[error(\"...\")] display attribute",
       "/// doc\n B(u8)"},
      {"struct S { #[source] a: Box<dyn Error + Send + 'a> }",
       "non-static lifetimes are not allowed in the source of an error, because std::error::Error requires "
       "the source is dyn Error + 'static",
       "Box<dyn Error + Send + 'a>"},
      // A `.member` in the arguments names a field: the derive knows them.
      {"#[error(\"{}\", .0)] struct S { path: P, code: u8 }",
       "this struct has no field `0`; its fields are `path` and `code`", "0"},
      {"#[error(\"{}\", .1.len())] struct S(String);", "this struct has no field `1`; its fields are `0`",
       "1"},
      {"#[error(\"{}\", .name)] struct S;", "this struct has no field `name`; it has no fields", "name"},
      {"enum E { #[error(\"{}\", .x + 1)] A { a: u8, b: u8, c: u8 } }",
       "variant `A` has no field `x`; its fields are `a`, `b` and `c`", "x"},
      // The enum's message in a variant that lacks one of its fields: at
      // the variant, by name.
      {"#[error(\"code {code}\")] enum E { One { code: u8 }, Two { other: u8 }, Three(u8) }",
       "variant `Two` has no field `code`, which the enum's message shows; give the variant a message of its "
       "own, or the field",
       "Two"},
      {"#[error(\"{}\", .code)] enum E { One { code: u8 }, Two(u8) }",
       "variant `Two` has no field `code`; its fields are `0`", "code"},
  };
  expect_errors(cases, [this](const char* source) { return validate(source); });
}

// Several rules broken at once: the one checked first is reported.
TEST_F(ValidTest, FirstRuleBrokenWins) {
  const ErrorCase cases[] = {
      // transparent + message + fmt: the first transparent rule.
      {"#[error(transparent)] #[error(\"m\")] #[error(fmt = f)] struct S(E);",
       "cannot have both #[error(transparent)] and a display attribute", "#[error(\"m\")]"},
      // Both forms on a struct: the combination, not the struct fmt rule.
      {"#[error(fmt = f)] #[error(\"m\")] struct S;",
       "cannot have both #[error(fmt = ...)] and a format arguments attribute", "#[error(\"m\")]"},
      // Placement of field attributes before the display combinations.
      {"#[error(transparent)] #[error(\"m\")] #[from] struct S(E);",
       "not expected here; the #[from] attribute belongs on a specific field", "#[from]"},
      {"#[backtrace] #[source] struct S(E);",
       "not expected here; the #[source] attribute belongs on a specific field", "#[source]"},
      // The enum's own attributes before any variant.
      {"#[source] enum E { #[error(transparent)] A }",
       "not expected here; the #[source] attribute belongs on a specific field", "#[source]"},
      // Transparent and fmt rules before the cross-field rules.
      {"#[error(transparent)] struct S { #[from] a: E, #[from] b: E }",
       "#[error(transparent)] requires exactly one field", "#[error(transparent)]"},
      {"#[error(fmt = f)] struct S { #[from] a: E, #[from] b: E }",
       "#[error(fmt = ...)] is only supported in enums; for a struct, handwrite your own Display impl",
       "#[error(fmt = f)]"},
      // Cross-field rules before each field's own.
      {"struct S { #[error(\"m\")] a: E, #[source] b: E, #[ source ] c: E }", "duplicate #[source] attribute",
       "#[ source ]"},
      // Within one field: #[from], #[source], #[backtrace], transparent.
      {"struct S { #[from] a: E, #[backtrace] #[source] #[ from ] b: E, #[ source ] c: E }",
       "duplicate #[from] attribute", "#[ from ]"},
      // Duplicates before the pairing rules.
      {"struct S { #[from] a: E, #[source] b: E, #[ source ] c: E }", "duplicate #[source] attribute",
       "#[ source ]"},
      // #[from] on another field than #[source] before the field count.
      {"struct S { #[from] a: E, #[source] b: E, c: u8 }",
       "#[from] is only supported on the source field, not any other field", "#[from]"},
      // The field count before the borrowed source.
      {"struct S { #[from] a: &'a E, b: u8 }",
       "deriving From requires no fields other than source and backtrace", "#[from]"},
      // Variant by variant: an error inside an earlier variant first...
      {"enum E { #[error(transparent)] A, B }", "#[error(transparent)] requires exactly one field",
       "#[error(transparent)] A"},
      // ...and a missing display on an earlier variant before an error
      // inside a later one.
      {"enum E { #[error(\"a\")] A, B, #[error(transparent)] C }",
       "missing #[error(\"...\")] display attribute", "B"},
  };
  expect_errors(cases, [this](const char* source) { return validate(source); });
}

TEST_F(ValidTest, ValidItems) {
  const char* sources[] = {
      "struct S;",
      "struct S { a: u8 }",
      "#[error(\"m\")] struct S { source: E, b: u8 }",
      "#[error(transparent)] struct S(E);",
      "#[error(transparent)] struct S { inner: Box<dyn Error + Send + Sync> }",
      // #[from] with a backtrace beside it, or on the same field.
      "struct S { #[from] a: E, b: Backtrace }",
      "struct S { #[from] a: E, #[backtrace] b: Option<Backtrace> }",
      "struct S { #[from] #[backtrace] a: E }",
      "struct S { #[from] #[source] a: E }",
      // Lifetimes that a 'static source can carry, or that are not looked at.
      "struct S { #[source] a: &'static E }",
      "struct S { #[source] a: Box<dyn Error + Send + 'static> }",
      // A name that is no variant's field may be a constant; one that a
      // variant's own message shows is its own business.
      "#[error(\"{LIMIT} {code}\")] enum E { #[error(\"one\")] One { code: u8 }, Two { code: u8 } }",
      "#[error(\"{LIMIT}\")] enum E { One { code: u8 }, Two }",
      "#[error(\"{code}\", code = 1)] enum E { One { code: u8 }, Two }",
      "struct S { #[source] a: Wrapper<'static, E> }",
      "struct S { #[source] a: other<'a>::E }",
      "struct S { source: &'a E }",
      "struct S<'a> { #[source] a: E, b: &'a str }",
      // Enums.
      "enum E {}",
      "enum E { A, B(u8) }",
      "enum E { #[error(\"a\")] A, #[error(transparent)] B(E), #[error(fmt = f)] C }",
      "#[error(transparent)] enum E { A(E), B(E) }",
      "#[error(\"shared\")] enum E { A, B { x: u8 } }",
      "#[error(fmt = f)] enum E { A, B(u8) }",
      "enum E { A(#[from] E), B { #[source] s: E, t: Backtrace } }",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    Status s = validate(source);
    EXPECT_TRUE(s.ok()) << s.error().message();
  }
}

// A From impl can fill the converted field and one backtrace, nothing more.
TEST_F(ValidTest, FromFieldCount) {
  struct Case {
    const char* source;
    bool ok;
  };
  const Case cases[] = {
      {"struct S(#[from] E);", true},
      {"struct S(#[from] E, Backtrace);", true},
      {"struct S(#[from] E, Backtrace, u8);", false},
      {"struct S(#[from] #[backtrace] E, u8);", false},
      {"struct S(#[from] E, #[backtrace] Option<Backtrace>);", true},
      {"struct S(#[from] E, #[backtrace] Option<Backtrace>, Backtrace);", false},
      {"struct S(#[from] E, u8);", false},
      // A converted backtrace is the one backtrace: the other field is
      // left for the `From` impl to fill, which it cannot.
      {"struct S { #[from] a: Backtrace, b: u8 }", false},
      {"struct S(#[from] Backtrace, Backtrace);", false},
      {"struct S { #[from] a: Backtrace }", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Status s = validate(c.source);
    EXPECT_EQ(s.ok(), c.ok);
    if (!s.ok()) {
      EXPECT_EQ(s.error().message(), "deriving From requires no fields other than source and backtrace");
    }
  }
}

TEST_F(ValidTest, NonStaticLifetimes) {
  struct Case {
    const char* ty;
    bool non_static;
  };
  const Case cases[] = {
      {"&'a E", true},
      {"&'a mut E", true},
      {"&'_ E", true},
      {"&'static E", false},
      // The referenced type of a reference is not looked at.
      {"&E", false},
      {"&'static Cow<'a, str>", false},
      {"Cow<'a, str>", true},
      {"Cow<'static, str>", false},
      {"Box<Cow<'a, str>>", true},
      {"Box<&'a E>", true},
      {"Wrapper<'_>", true},
      // Earlier segments and qualified selves are not looked at.
      {"a<'x>::B", false},
      {"<Cow<'a, str> as Tr>::Out", false},
      // Other kinds of argument are skipped.
      {"Map<Item = &'a E>", false},
      {"Arr<3>", false},
      // A trait object's lifetime bound, where a generic argument holds it.
      {"Box<dyn Error + 'a>", true},
      {"Box<dyn Error + Send + '_>", true},
      {"Box<dyn Error + Send + 'static>", false},
      {"Box<dyn Error + Send + Sync>", false},
      {"Arc<dyn Trait<'a> + Send>", false},
      {"Box<dyn for<'b> Fn(&'b u8) -> Box<u8> + Send>", false},
      {"Option<Box<dyn 'a + Error>>", true},
      // Other kinds of type are not looked at.
      {"(&'a E, u8)", false},
      {"[&'a E]", false},
      {"(&'a E)", false},
      {"*const &'a E", false},
      {"fn(&'a E)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ty);
    const tree::DeriveInput& item = parse(std::string("struct S { a: ") + c.ty + " }");
    ASSERT_EQ(item.fields.fields.size(), 1u);
    EXPECT_EQ(contains_non_static_lifetime(item.fields.fields[0].ty), c.non_static);
  }
}

// The crate root is the item's: anywhere else it would be silently ignored.
TEST_F(ValidTest, CrateRootOnlyOnTheItem) {
  const char* message =
      "not expected here; the #[faultrix(...)] attribute belongs on top of the struct or enum";
  const ErrorCase cases[] = {
      {"struct S { #[faultrix(crate = fx)] a: u8 }", message, "#[faultrix(crate = fx)]"},
      {"enum E { #[error(\"a\")] #[faultrix(crate = fx)] A }", message, "#[faultrix(crate = fx)]"},
      {"enum E { #[error(\"a\")] A(#[faultrix] u8) }", message, "#[faultrix]"},
  };
  expect_errors(cases, [this](const char* source) { return validate(source); });
  EXPECT_TRUE(validate("#[faultrix(crate = fx)] #[error(\"a\")] struct S { a: u8 }").ok());
  EXPECT_TRUE(validate("#[faultrix(crate = fx)] enum E { #[error(\"a\")] A }").ok());
}

}  // namespace
}  // namespace fx
