// Field shorthand in format strings: the rewritten message, the bindings,
// the (field, trait) pairs, the flags, and the one error.
#include "derive/fmt.h"

#include <string>
#include <utility>
#include <vector>

#include "tests/support/testing.h"
#include "tokens/literal.h"

namespace fx {
namespace {

class FmtTest : public testing::EngineTest {
 protected:
  // "path code" gives named fields with those identifiers (lexed, so each
  // member has its own span); "#2" gives two tuple fields; "" none.
  Vec<Field> make_fields(std::string_view shape) {
    Vec<Field> fields;
    if (!shape.empty() && shape[0] == '#') {
      uint32_t n = static_cast<uint32_t>(std::stoul(std::string(shape.substr(1))));
      for (uint32_t i = 0; i < n; ++i) {
        Field f;
        f.member = MemberUnraw::unnamed(i, Span::call_site());
        fields.push_back(f);
      }
      return fields;
    }
    const TokenStream& names = lex(shape);
    for (const Token* t = names.begin(); t != names.end(); t = t->next()) {
      Field f;
      f.member = MemberUnraw::named(IdentUnraw(*t));
      fields.push_back(f);
    }
    return fields;
  }

  // `"message", args...` as attribute collection leaves it: the literal,
  // its value, the tokens after it, and needs_formatting when there are any.
  Display make_display(std::string_view source) {
    const TokenStream& ts = lex(source);
    Display d;
    d.message_token = *ts.begin();
    std::optional<std::string> value = fx::testing::std_optional(string_literal_value(*ts.begin()));
    EXPECT_TRUE(value.has_value()) << source;
    d.message_value = value.value_or("");
    d.arg_tokens.append(TokenRange{ts.begin()->next(), ts.end()});
    d.needs_formatting = !d.arg_tokens.empty();
    return d;
  }

  static std::vector<std::pair<std::string, std::string>> bindings_text(const Display& d) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, value] : d.local_bindings) out.emplace_back(name.text(), value.text());
    return out;
  }
};

using Pairs = std::vector<std::pair<uint32_t, Trait>>;

Pairs pairs_of(const Display& d) {
  Pairs out;
  for (const auto& p : d.formatted_fields) out.emplace_back(p.first, p.second);
  return out;
}
using Bindings = std::vector<std::pair<std::string, std::string>>;

struct ShorthandCase {
  const char* fields;
  const char* attr;
  // The rewritten message value; unchanged when null.
  const char* message;
  Bindings bindings;
  Pairs pairs;
  bool formats_self = false;
};

TEST_F(FmtTest, RewritesPlaceholdersThatNameFields) {
  const ShorthandCase cases[] = {
      {"path code",
       R"("failed at {path}: {code:?}")",
       "failed at {__display_path}: {__field_code:?}",
       {{"__display_path", "::faultrix::__private21::Show { 0: __self_path }.as_display()"},
        {"__field_code", "__self_code"}},
       {{0, Trait::Display}, {1, Trait::Debug}}},
      {"#1",
       R"("{0} and {0:p}")",
       "{__display0} and {__pointer0:p}",
       {{"__display0", "::faultrix::__private21::Show { 0: _0 }.as_display()"},
        {"__pointer0", "::faultrix::__private21::Var { 0: _0 }.as_pointer()"}},
       {{0, Trait::Display}, {0, Trait::Pointer}}},
      {"#2",
       R"("{1:x} then {1:X}")",
       "{__field1:x} then {__field1:X}",
       {{"__field1", "_1"}},
       {{1, Trait::LowerHex}, {1, Trait::UpperHex}}},
      // Escaped braces are copied; `x` is then plain text.
      {"x",
       R"("{{x}} {{{x}}}")",
       "{{x}} {{{__display_x}}}",
       {{"__display_x", "::faultrix::__private21::Show { 0: __self_x }.as_display()"}},
       {{0, Trait::Display}}},
      // Placeholders without a name or index are the macro's.
      {"x", R"("{} {:?} {:>4}")", nullptr, {}, {}},
      // A raw placeholder stays; the plain name finds the raw field, whose
      // local is the internal one of its plain name.
      {"r#type",
       R"("{r#type} {type}")",
       "{r#type} {__display_type}",
       {{"__display_type", "::faultrix::__private21::Show { 0: __self_type }.as_display()"}},
       {{0, Trait::Display}}},
      {"kind", R"("{_} {_kind}")", nullptr, {}, {}},
      // The same binding name is made once; different specs make different
      // names, and every (field, trait) is recorded once.
      {"x",
       R"("{x} {x}")",
       "{__display_x} {__display_x}",
       {{"__display_x", "::faultrix::__private21::Show { 0: __self_x }.as_display()"}},
       {{0, Trait::Display}}},
      {"x",
       R"("{x} {x:?}")",
       "{__display_x} {__field_x:?}",
       {{"__display_x", "::faultrix::__private21::Show { 0: __self_x }.as_display()"},
        {"__field_x", "__self_x"}},
       {{0, Trait::Debug}, {0, Trait::Display}}},
      {"x",
       R"("{x:?} {x:x} {x:?}")",
       "{__field_x:?} {__field_x:x} {__field_x:?}",
       {{"__field_x", "__self_x"}},
       {{0, Trait::Debug}, {0, Trait::LowerHex}}},
      // An explicit argument of the field's name shadows the field.
      {"x", R"("{x}", x = 1)", nullptr, {}, {}},
      // An explicit argument that collides with the binding name moves the
      // binding aside, as often as needed.
      {"x",
       R"("{x}", __display_x = 1, ___display_x = 2)",
       "{____display_x}",
       {{"____display_x", "::faultrix::__private21::Show { 0: __self_x }.as_display()"}},
       {{0, Trait::Display}}},
      // So does a field of that name, which the arguments may name.
      {"x __display_x ___display_x",
       R"("{x}", .__display_x)",
       "{____display_x}",
       {{"____display_x", "::faultrix::__private21::Show { 0: __self_x }.as_display()"}},
       {{0, Trait::Display}}},
      // `self` is not a field; with an empty format spec it formats the value being
      // displayed.
      {"x", R"("{self}")", nullptr, {}, {}, true},
      {"x", R"("{self:?}")", nullptr, {}, {}},
      // In a container with named fields a number is a positional argument,
      // written back without leading zeros.
      {"x", R"("{00} {1:?}", a, b)", "{0} {1:?}", {}, {}},
      {"#1",
       R"("{0}", x = 1)",
       "{__display0}",
       {{"__display0", "::faultrix::__private21::Show { 0: _0 }.as_display()"}},
       {{0, Trait::Display}}},
      // Unknown names are left for the macro to report.
      {"x", R"("{missing} {other:?}")", nullptr, {}, {}},
      // Text around placeholders, non-ASCII included, is kept byte for byte.
      {"x",
       R"("é {x} ü")",
       "é {__display_x} ü",
       {{"__display_x", "::faultrix::__private21::Show { 0: __self_x }.as_display()"}},
       {{0, Trait::Display}}},
      // Names follow the identifier rules of the language, letters of any
      // script included. A binding named after a field that is not ASCII
      // takes the field's position instead: at the message, its name would
      // draw the lints about identifiers a second time.
      {"", R"("{é}")", nullptr, {}, {}},
      {"gr größe ℌ",
       R"("{größe} {ä:?} {ℌ:?} {ℌ:p} {gr}")",
       "{__display1} {ä:?} {__field2:?} {__pointer2:p} {__display_gr}",
       {{"__display1", "::faultrix::__private21::Show { 0: __self_größe }.as_display()"},
        {"__field2", "__self_ℌ"},
        {"__pointer2", "::faultrix::__private21::Var { 0: __self_ℌ }.as_pointer()"},
        {"__display_gr", "::faultrix::__private21::Show { 0: __self_gr }.as_display()"}},
       {{0, Trait::Display}, {1, Trait::Display}, {2, Trait::Debug}, {2, Trait::Pointer}}},
      // Positions cannot meet names: a field named like a position keeps
      // the underscore.
      {"display1 größe",
       R"("{display1} {größe}")",
       "{__display_display1} {__display1}",
       {{"__display_display1", "::faultrix::__private21::Show { 0: __self_display1 }.as_display()"},
        {"__display1", "::faultrix::__private21::Show { 0: __self_größe }.as_display()"}},
       {{0, Trait::Display}, {1, Trait::Display}}},
  };
  for (const ShorthandCase& c : cases) {
    SCOPED_TRACE(std::string(c.fields) + " / " + c.attr);
    Vec<Field> fields = make_fields(c.fields);
    Display d = make_display(c.attr);
    std::string before(d.message_value);
    ASSERT_TRUE(expand_shorthand(d, mark_fields_named(fields, d), fields, ContainerKind::Struct).ok());
    EXPECT_EQ(d.message_value, c.message ? c.message : before);
    EXPECT_EQ(d.message_token.text, string_literal_text(d.message_value));
    Bindings expected;
    for (const auto& [name, value] : c.bindings) expected.emplace_back(text_of(name), text_of(value));
    EXPECT_EQ(bindings_text(d), expected);
    EXPECT_EQ(pairs_of(d), c.pairs);
    EXPECT_EQ(d.formats_self, c.formats_self);
    EXPECT_TRUE(d.needs_formatting);
  }
}

TEST_F(FmtTest, SpecsSelectTraitsByTheirLastCharacter) {
  struct Row {
    const char* format_spec;
    Trait trait;
    const char* binding;
  };
  const Row rows[] = {
      {"", Trait::Display, "__display_v"},   {":?", Trait::Debug, "__field_v"},
      {":#?", Trait::Debug, "__field_v"},    {":x?", Trait::Debug, "__field_v"},
      {":o", Trait::Octal, "__field_v"},     {":x", Trait::LowerHex, "__field_v"},
      {":#X", Trait::UpperHex, "__field_v"}, {":p", Trait::Pointer, "__pointer_v"},
      {":b", Trait::Binary, "__field_v"},    {":08.3e", Trait::LowerExp, "__field_v"},
      {":E", Trait::UpperExp, "__field_v"},  {":>8", Trait::Display, "__field_v"},
      {":.3", Trait::Display, "__field_v"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.format_spec);
    Vec<Field> fields = make_fields("v");
    Display d = make_display("\"{v" + std::string(r.format_spec) + "}\"");
    ASSERT_TRUE(expand_shorthand(d, mark_fields_named(fields, d), fields, ContainerKind::Struct).ok());
    EXPECT_EQ(d.message_value, "{" + std::string(r.binding) + r.format_spec + "}");
    EXPECT_EQ(pairs_of(d), (Pairs{{0, r.trait}}));
  }
}

TEST_F(FmtTest, BraceOnlyMessagesNeedFormattingWithoutBindings) {
  for (const char* attr : {R"("a }} b")", R"("plain {{")"}) {
    SCOPED_TRACE(attr);
    Vec<Field> fields = make_fields("x");
    Display d = make_display(attr);
    std::string before(d.message_value);
    ASSERT_TRUE(expand_shorthand(d, mark_fields_named(fields, d), fields, ContainerKind::Struct).ok());
    EXPECT_TRUE(d.needs_formatting);
    EXPECT_EQ(d.message_value, before);
    EXPECT_TRUE(d.local_bindings.empty());
  }
  Vec<Field> fields = make_fields("x");
  Display plain = make_display(R"("no braces")");
  ASSERT_TRUE(expand_shorthand(plain, mark_fields_named(fields, plain), fields, ContainerKind::Struct).ok());
  EXPECT_FALSE(plain.needs_formatting);
}

// A malformed format string is left exactly as it was (for the formatting
// macro to report), even when placeholders before the fault were
// rewritable; only needs_formatting is set.
TEST_F(FmtTest, MalformedMessagesKeepTheRecordAsItWas) {
  const struct {
    const char* fields;
    const char* attr;
  } cases[] = {
      {"x", R"("{x} ends with {")"},
      {"#1", R"("{0} {4294967296}")"},
      {"x", R"("{x} {x")"},
      {"x", R"("{x:?} {x:")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attr);
    Vec<Field> fields = make_fields(c.fields);
    Display d = make_display(c.attr);
    Token literal = d.message_token;
    std::string before(d.message_value);
    ASSERT_TRUE(expand_shorthand(d, mark_fields_named(fields, d), fields, ContainerKind::Struct).ok());
    EXPECT_EQ(d.message_value, before);
    EXPECT_EQ(d.message_token.text, literal.text);
    EXPECT_TRUE(d.local_bindings.empty());
    EXPECT_TRUE(d.formatted_fields.empty());
    EXPECT_TRUE(d.needs_formatting);
  }
  // The largest index that fits is still an index.
  Vec<Field> fields = make_fields("#1");
  Display d = make_display(R"("{4294967295}")");
  ASSERT_TRUE(expand_shorthand(d, mark_fields_named(fields, d), fields, ContainerKind::TupleStruct).ok());
  EXPECT_EQ(d.message_value, "{4294967295}");
}

TEST_F(FmtTest, PositionalPlaceholderWithPositionalArgumentIsAmbiguous) {
  const struct {
    ContainerKind kind;
    const char* kind_text;
  } kinds[] = {{ContainerKind::TupleStruct, "tuple struct"}, {ContainerKind::TupleVariant, "tuple variant"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind_text);
    Vec<Field> fields = make_fields("#2");
    Display d = make_display(R"("{1} {0}", name = 1, a + b.len(), c)");
    Status s = expand_shorthand(d, mark_fields_named(fields, d), fields, k.kind);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message(),
              std::string("ambiguous reference to positional arguments by number in a ") + k.kind_text +
                  "; change this to a named argument");
    EXPECT_EQ(covered(s.error()), "a + b.len()");
    EXPECT_TRUE(d.local_bindings.empty());
  }
}

TEST_F(FmtTest, PositionalArgumentsThatCannotBeDelimitedCannotBeAmbiguous) {
  // `a; b` is no expression the scanner knows, so only the coarse scan ran:
  // named arguments are still found, positional ones are not.
  Vec<Field> fields = make_fields("#1");
  Display d = make_display(R"("{0} {n}", a; b, n = 1)");
  ASSERT_TRUE(expand_shorthand(d, mark_fields_named(fields, d), fields, ContainerKind::TupleStruct).ok());
  EXPECT_EQ(d.message_value, "{__display0} {n}");
}

TEST_F(FmtTest, NumbersInNamedContainersAreNeverAmbiguous) {
  Vec<Field> fields = make_fields("x");
  Display d = make_display(R"("{0}", a)");
  ASSERT_TRUE(expand_shorthand(d, mark_fields_named(fields, d), fields, ContainerKind::Struct).ok());
  EXPECT_EQ(d.message_value, "{0}");
}

TEST_F(FmtTest, RewrittenLiteralAndBindingsCarryTheMessageSpan) {
  Vec<Field> fields = make_fields("path ptr");
  // `path` as if the arguments named it bare: it keeps its own name. `ptr`
  // gets the internal local.
  fields[0].named_in_args = true;
  Display d = make_display(R"("at \"{path}\" {ptr:p}")");
  Span message_span = d.message_token.span;
  Span path_span = fields[0].member.span();
  ASSERT_TRUE(expand_shorthand(d, mark_fields_named(fields, d), fields, ContainerKind::Struct).ok());

  EXPECT_EQ(d.message_value, "at \"{__display_path}\" {__pointer_ptr:p}");
  EXPECT_EQ(d.message_token.text, R"("at \"{__display_path}\" {__pointer_ptr:p}")");
  EXPECT_EQ(d.message_token.span, message_span);
  ASSERT_EQ(d.local_bindings.size(), 2u);

  // The binding names are reported at the message.
  EXPECT_EQ(d.local_bindings[0].first.begin()->span, message_span);
  EXPECT_EQ(d.local_bindings[1].first.begin()->span, message_span);

  // A field's local resolves where the field pattern binds it (at the field
  // for a field named in the arguments, at the mixed site otherwise) but is
  // located at the message.
  auto expect_resolved = [&](Span s, Span field_span) {
    const Context::SpanEntry& e = ctx().entry(s);
    EXPECT_EQ(e.kind, Context::SpanEntry::Kind::Resolved);
    EXPECT_EQ(e.a, message_span.id);
    EXPECT_EQ(e.b, field_span.id);
  };
  // Each wrapper (`Show { 0: .. }.as_display()`, `Var { 0: .. }.as_pointer()`) sits at
  // the message, where a field that cannot be formatted so is reported,
  // and resolves at the call site; the private module's name keeps the call
  // site; only the local inside is the user's.
  auto expect_wrapped = [&](const TokenStream& value, const char* local, Span local_resolution) {
    const Token* group = nullptr;
    for (const Token* t = value.begin(); t != value.end(); t = t->next()) {
      if (t->is_group() && group == nullptr) {
        group = t;
      } else if (t->text == "__private21") {
        EXPECT_TRUE(t->span.is_call_site());
      } else {
        EXPECT_TRUE(resolved_at_call_site(t->span, message_span)) << t->text;
      }
    }
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->is_group(Delimiter::Brace));
    EXPECT_TRUE(resolved_at_call_site(group->span, message_span));
    // `{ 0: local }`: the member and the colon are the derive's too.
    const Token* member = group->inner_begin();
    EXPECT_EQ(member->text, "0");
    EXPECT_TRUE(resolved_at_call_site(member->span, message_span));
    const Token* inner = member->next()->next();
    EXPECT_EQ(inner->text, local);
    expect_resolved(inner->span, local_resolution);
  };
  expect_wrapped(d.local_bindings[0].second, "path", path_span);
  expect_wrapped(d.local_bindings[1].second, "__self_ptr", ctx().mixed_site());
}

// A field whose type names a type parameter is bounded with `Display` by
// the impl's where clause, so `{field}` formats it as it is; `:p` still goes
// through `Var`, and a field of any other type through `Show`.
TEST_F(FmtTest, GenericFieldsNeedNoDisplayAdapter) {
  Vec<Field> fields = make_fields("plain generic");
  fields[1].uses_type_param = true;
  Display d = make_display(R"("{plain} {generic} {generic:p}")");
  ASSERT_TRUE(expand_shorthand(d, mark_fields_named(fields, d), fields, ContainerKind::Struct).ok());
  std::vector<std::pair<std::string, std::string>> expected{
      {"__display_plain", ":: faultrix :: __private21 :: Show { 0 : __self_plain } . as_display ()"},
      {"__display_generic", "__self_generic"},
      {"__pointer_generic", ":: faultrix :: __private21 :: Var { 0 : __self_generic } . as_pointer ()"}};
  EXPECT_EQ(bindings_text(d), expected);
}

}  // namespace
}  // namespace fx
