// Diagnostics as values, and the result type every fallible step returns.
//
// A diagnostic is a list of messages, each with a start and an end span; the
// engine raises one message at a time and never merges diagnostics. Its
// compile-error form is `::core::compile_error! { "message" }` per message:
// the seven tokens up to `!` at the start span, the brace group and the
// string literal at the end span. rustc then underlines from start to end.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tokens/token.h"

namespace fx {

struct Diagnostic {
  struct Message {
    std::string text;
    Span start;
    Span end;
  };
  std::vector<Message> messages;

  // At one span: start and end are that span.
  static Diagnostic at(Span span, std::string text);
  // Over a run of tokens: its first token's span to its last tree's span.
  static Diagnostic over(TokenRange range, std::string text);
  static Diagnostic between(Span start, Span end, std::string text);

  const std::string& message() const { return messages.front().text; }
};

// The compile-error tokens of every message, in order.
TokenStream to_compile_error(const Diagnostic& diagnostic);

// A value or one diagnostic.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Diagnostic error) : error_(std::move(error)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T& operator*() { return *value_; }
  T* operator->() { return &*value_; }
  Diagnostic& error() { return error_; }
  Diagnostic take_error() { return std::move(error_); }

 private:
  std::optional<T> value_;
  Diagnostic error_;
};

// Success or one diagnostic.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Diagnostic error) : failed_(true), error_(std::move(error)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  Diagnostic& error() { return error_; }
  Diagnostic take_error() { return std::move(error_); }

 private:
  bool failed_ = false;
  Diagnostic error_;
};

using Status = Result<void>;

}  // namespace fx

// Evaluates a Result-returning expression; on failure returns its diagnostic
// from the enclosing function (which must itself return a Result).
#define FX_TRY(expr)                           \
  do {                                         \
    auto fx_try_result_ = (expr);              \
    if (!fx_try_result_.ok()) return fx_try_result_.take_error(); \
  } while (0)

// Declares `var` from a Result-returning expression, or returns its error.
#define FX_TRY_ASSIGN(var, expr)                                   \
  auto var##_fx_result_ = (expr);                                  \
  if (!var##_fx_result_.ok()) return var##_fx_result_.take_error(); \
  auto var = std::move(var##_fx_result_.value())
