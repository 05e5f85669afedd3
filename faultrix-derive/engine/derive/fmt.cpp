// A message read against the fields of its struct or variant: which fields
// it names bare, and its field shorthand.
//
// `#[error("failed at {path}: {code:?}")]` names fields the formatting macro
// cannot see. Each placeholder that names a field of the container becomes a
// fresh local binding (`{__display_path}`, `{__field_code:?}`) whose value is
// the field's local variable (bound by the generated pattern), wrapped for
// `Display` and `Pointer` where needed. The rewritten message, the bindings
// and the (field, trait) pairs used for bound inference are stored in the
// `Display` record. Everything that is not a field (explicit arguments,
// `self`, unknown names, positional arguments) is left to the macro.
#include "derive/fmt.h"

#include <cstddef>

#include "base/str.h"
#include "base/vec.h"
#include "derive/field_local.h"
#include "derive/private.h"
#include "tokens/context.h"
#include "tokens/literal.h"
#include "tokens/quote.h"
#include "tokens/span.h"

namespace fx::fmt_detail {

// The formatting trait a format spec selects, by its last character.
Trait trait_of_format_spec(Str format_spec) {
  if (format_spec.empty()) return Trait::Display;
  switch (format_spec.back()) {
    case '?': return Trait::Debug;
    case 'o': return Trait::Octal;
    case 'x': return Trait::LowerHex;
    case 'X': return Trait::UpperHex;
    case 'p': return Trait::Pointer;
    case 'b': return Trait::Binary;
    case 'e': return Trait::LowerExp;
    case 'E': return Trait::UpperExp;
    default: return Trait::Display;
  }
}

// A decimal index as u32, or false when it does not fit.
bool parse_u32(Str digits, uint32_t& out) {
  uint64_t value = 0;
  for (char c : digits) {
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return false;
  }
  out = static_cast<uint32_t>(value);
  return true;
}

bool is_ascii(Str text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The position of the field with this member, or -1. Containers have few
// fields, so a linear search beats building a map.
long find_field(const Vec<Field>& fields, const MemberUnraw& member) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].member == member) return static_cast<long>(i);
  }
  return -1;
}

bool contains_name(const SortedSet<IdentUnraw>& names, Str name) {
  return names.count(IdentUnraw(name, Span::call_site())) != 0;
}

// Whether a binding called `name` would hide something the arguments may
// name: an explicit argument (in the formatting macro) or a field's local
// (in the arguments, which run where the bindings are in scope).
bool name_is_taken(const FmtArguments& args, const Vec<Field>& fields, Str name) {
  if (contains_name(args.named_args, name)) return true;
  for (const Field& field : fields) {
    if (field.member.is_named() && field.member.ident().stripped() == name) return true;
  }
  return false;
}

// Marks the field called `name`; `count_context` is the message's span for
// a name that a width or precision `name$` gives, or none for a name that
// the argument tokens give.
void mark_field_named(Vec<Field>& fields, Str name, const Span* count_context) {
  for (Field& field : fields) {
    if (!field.member.is_named() || field.member.ident().stripped() != name) continue;
    if (count_context == nullptr) {
      field.named_by_count_only = false;
    } else if (!field.named_in_args) {
      field.named_by_count_only = true;
      field.count_context = *count_context;
    }
    field.named_in_args = true;
  }
}

// What the rewriting of the message collects before it is stored.
struct Rewrite {
  String output;
  SortedSet<IdentUnraw> bound_names;
  SortedSet<Pair<uint32_t, Trait>> formatted_fields;
  Vec<Pair<TokenStream, TokenStream>> local_bindings;
  Vec<MemberUnraw> unknown_names;
  bool formats_self = false;
};

// How a binding holds its field's local (a reference).
enum class Adapter {
  // The local itself.
  None,
  // `Show { 0: local }.as_display()`, for an empty format spec.
  Show,
  // `Var { 0: local }.as_pointer()`, for `:p`.
  Var,
};

// The adapter a placeholder's field needs. A field whose type names a type
// parameter is bounded by the impl's where clause with the trait its
// placeholder uses, so for `{field}` it is known to be `Display` there and
// is formatted as it is; any other field's type is known only to rustc.
// `:p` always goes through `Var`, which formats the field's value, not the
// reference to it.
Adapter adapter_for(const Field& field, bool empty_format_spec, Trait trait) {
  if (empty_format_spec) return field.uses_type_param ? Adapter::None : Adapter::Show;
  return trait == Trait::Pointer ? Adapter::Var : Adapter::None;
}

// The value a binding holds. The wrappers are built as struct expressions,
// which the compiler checks for less than a call of a constructor. Their
// tokens carry the message's span, where a field that cannot be formatted
// so is reported, and resolve at the call site.
TokenStream binding_value(const TokenStream& local, Adapter adapter, Span message_span) {
  static constinit const LazyTemplate show(R"(
    #krate::#private::Show { 0: #local }.as_display()
  )");
  static constinit const LazyTemplate var(R"(
    #krate::#private::Var { 0: #local }.as_pointer()
  )");
  TokenStream value;
  if (adapter == Adapter::None) {
    value.append(local);
    return value;
  }
  const LazyTemplate& wrapper = adapter == Adapter::Show ? show : var;
  Span at = resolved_at(message_span, Span::call_site());
  TokenStream krate = crate_root(at);
  TokenStream priv = private_token();
  wrapper.expand_into(value, {{"krate", krate}, {"private", priv}, {"local", local}}, at);
  return value;
}

// Records the binding for a placeholder that names the field at `index`,
// and writes the binding's name in place of the placeholder's name.
void bind_field(Rewrite& rw, const FmtArguments& args, const Vec<Field>& fields, uint32_t index,
                const MemberUnraw& member, Str format_spec, Trait trait, Span message_span) {
  const Field& field = fields[index];
  rw.formatted_fields.insert({index, trait});

  bool empty_format_spec = format_spec.empty();
  String name = empty_format_spec ? "__display" : trait == Trait::Pointer ? "__pointer" : "__field";
  // The binding sits at the message, where the placeholder must find it,
  // so the compiler counts its name as written there: a name that is not
  // ASCII would draw the lints about identifiers (`uncommon_codepoints`
  // for a field called `ℌ`) a second time, at the message. Such a field's
  // binding takes the field's position instead, which no name taken from a
  // named field can equal (those have an underscore before the name).
  if (member.is_named() && is_ascii(member.ident().stripped())) {
    name += '_';
    name += member.ident().stripped();
  } else {
    name += to_string(member.is_named() ? index : member.index());
  }
  // Step aside from the names the binding would hide.
  while (name_is_taken(args, fields, name)) name = "_" + name;
  rw.output += name;

  // Two placeholders that give the same name share one binding.
  Str interned = Context::current().intern(name);
  IdentUnraw binding(interned, message_span);
  if (!rw.bound_names.insert(binding)) return;

  // The local is found where the field is declared but reported at the
  // format string.
  TokenStream local;
  field_local(field, message_span, local);

  Adapter adapter = adapter_for(field, empty_format_spec, trait);
  rw.local_bindings.emplace_back(binding.to_local(), binding_value(local, adapter, message_span));
}

}  // namespace fx::fmt_detail

namespace fx {

// A width or precision `name$` is left to the formatting macro, which
// captures the local of that name. An identifier of the explicit arguments
// names the field of that name bare, at any depth (macro fragments
// included); the locals that `.name` shorthand was rewritten to are not the
// user's words and do not count. Over-counting (a named argument
// `code = ...`, a closure parameter) only keeps the field under its own
// name.
MessageScan mark_fields_named(Vec<Field>& fields, const Display& display) {
  using fmt_detail::mark_field_named;
  MessageScan scan(scan_format_string(display.message_value));
  const Span* message_span = &display.message_token.span;
  for (const FormatPiece& piece : scan.format_.pieces) {
    if (piece.kind == FormatPiece::Kind::Count) mark_field_named(fields, piece.text, message_span);
  }
  // The locals were appended in the order of their entries.
  const Vec<Token>& tokens = display.arg_tokens.entries();
  const ShorthandLocal* local = display.arg_locals.begin();
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (local != display.arg_locals.end() && local->entry == i) {
      ++local;
      continue;
    }
    if (tokens[i].is_ident()) mark_field_named(fields, strip_raw_prefix(tokens[i].text), nullptr);
  }
  return scan;
}

Status expand_shorthand(Display& display, MessageScan&& scan, const Vec<Field>& fields, ContainerKind kind) {
  using namespace fmt_detail;
  using Kind = FormatPiece::Kind;

  resolve_shorthand_locals(display.arg_tokens, display.arg_locals, fields);

  Cursor arg_cursor = Cursor::over(display.arg_tokens);
  const FmtArguments args = explicit_named_args(arg_cursor);

  bool all_fields_named = true;
  for (const Field& field : fields) all_fields_named = all_fields_named && field.member.is_named();

  const Span span = display.message_token.span;
  Rewrite rw;
  if (scan.format_.has_braces) display.needs_formatting = true;

  // The pieces point into the record's message, which is replaced only
  // once they are all read.
  for (const FormatPiece& piece : scan.format_.pieces) {
    // A malformed format string (a lone `{` at the end, an index too large,
    // a placeholder never closed) is left untouched for the formatting
    // macro, which reports it at the message.
    if (piece.kind == Kind::Malformed) return {};
    if (piece.kind == Kind::Count) continue;
    if (piece.kind == Kind::Text) {
      rw.output += piece.text;
      continue;
    }

    MemberUnraw member;
    if (piece.kind == Kind::Index) {
      if (!all_fields_named && args.first_positional) {
        String text = "ambiguous reference to positional arguments by number in a ";
        text += container_kind_text(kind);
        text += "; change this to a named argument";
        return Diagnostic::over(args.first_positional->range(), move(text));
      }
      uint32_t index = 0;
      if (!parse_u32(piece.text, index)) return {};
      member = MemberUnraw::unnamed(index, span);
    } else {
      Str name = piece.text;
      if (name == "_" || contains_name(args.named_args, name)) {
        rw.output += name;
        continue;
      }
      member = MemberUnraw::named(IdentUnraw(Context::current().intern(name), span));
    }

    if (!piece.closed) return {};
    // The format spec follows as text.
    Str format_spec = piece.spec;
    Trait trait = trait_of_format_spec(format_spec);
    // `{self}` formats the value being displayed: the generated code warns
    // about the recursion.
    if (member.is_named() && member.ident().stripped() == "self" && trait == Trait::Display) {
      rw.formats_self = true;
    }

    long index = find_field(fields, member);
    if (index < 0) {
      rw.output += member.text();
      if (member.is_named()) rw.unknown_names.push_back(member);
      continue;
    }
    bind_field(rw, args, fields, static_cast<uint32_t>(index), member, format_spec, trait, span);
  }

  Str literal = Context::current().intern(string_literal_text(rw.output));
  display.message_token.kind = TokenKind::Literal;
  display.message_token.text = literal;
  display.message_token.flag = 0;
  display.message_token.len = 0;
  display.message_value = move(rw.output);
  display.formats_self = rw.formats_self;
  display.formatted_fields = move(rw.formatted_fields);
  display.local_bindings = move(rw.local_bindings);
  display.unknown_names = move(rw.unknown_names);
  return {};
}

}  // namespace fx
