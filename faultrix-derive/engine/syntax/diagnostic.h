// Diagnostics as values, and the result type every fallible step returns.
//
// A diagnostic is one message with a start and an end span: the first
// diagnostic ends an expansion, so none are ever collected. Its
// compile-error form is `compile_error! { "message" }`: the name and `!` at
// the start span, the brace group and the string literal at the end span.
// rustc then underlines from start to end.
#pragma once

#include "base/str.h"
#include "base/vec.h"
#include "tokens/token.h"

namespace fx {

// Plain data in the per-call arena: the message text is interned there, so
// a Diagnostic copies as a few words and outlives the String it was built
// from.
struct Diagnostic {
  Str text;
  Span start;
  Span end;

  // At one span: start and end are that span.
  static Diagnostic at(Span span, Str text);
  // Over a run of tokens: its first token's span to its last tree's span.
  static Diagnostic over(TokenRange range, Str text);
  static Diagnostic between(Span start, Span end, Str text);

  Str message() const { return text; }
};

// The compile-error tokens of the diagnostic.
TokenStream to_compile_error(const Diagnostic& diagnostic);

// A value or one diagnostic. The value is default-constructed on the error
// side, so T must be default-constructible; like everything in the arena it
// has no destructor, so returning a Result costs a copy of plain words.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(const T& value) : value_(value) {}
  Result(T&& value) : value_(move(value)) {}
  Result(const Diagnostic& error) : error_(error), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  T& value() { return value_; }
  const T& value() const { return value_; }
  T& operator*() { return value_; }
  T* operator->() { return &value_; }
  Diagnostic& error() { return error_; }
  const Diagnostic& error() const { return error_; }
  Diagnostic take_error() { return error_; }

 private:
  T value_{};
  Diagnostic error_;
  bool failed_ = false;
};

// Success or one diagnostic.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(const Diagnostic& error) : error_(error), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  Diagnostic& error() { return error_; }
  const Diagnostic& error() const { return error_; }
  Diagnostic take_error() { return error_; }

 private:
  Diagnostic error_;
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace fx

// Evaluates a Result-returning expression; on failure returns its diagnostic
// from the enclosing function (which must itself return a Result).
#define FX_TRY(expr)                                              \
  do {                                                            \
    auto fx_try_result_ = (expr);                                 \
    if (!fx_try_result_.ok()) return fx_try_result_.take_error(); \
  } while (0)

// Declares `var` from a Result-returning expression, or returns its error.
#define FX_TRY_ASSIGN(var, expr)                                    \
  auto var##_fx_result_ = (expr);                                   \
  if (!var##_fx_result_.ok()) return var##_fx_result_.take_error(); \
  auto var = ::fx::move(var##_fx_result_.value())
