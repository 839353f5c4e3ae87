#pragma once

#include "cli/platform/LineText.hpp"

#include <cstddef>
#include <exception>
#include <optional>

namespace cli::exceptions {

/// Common base of the program's failures: an optional user-facing message and an optional cause. The message is
/// a platform::LineText or one of the program's string literals, never a plain string: a name from outside that
/// is put into a message enters through LineText and so cannot add a line of its own where the message is shown.
class ParlentoException : public std::exception {
public:
  ParlentoException() = default;
  /// The message `message`, put together as a line.
  explicit ParlentoException(platform::LineText message, std::exception_ptr cause = nullptr)
      : message_(std::move(message)), cause_(std::move(cause)) {}
  /// The program's own message `literal`, kept as written.
  template <std::size_t N>
  explicit ParlentoException(const char (&literal)[N], std::exception_ptr cause = nullptr)
      : ParlentoException(platform::LineText(literal), std::move(cause)) {}
  /// The message `message` when there is one; a failure passed on keeps its absent message absent.
  ParlentoException(std::optional<platform::LineText> message, std::exception_ptr cause)
      : message_(std::move(message)), cause_(std::move(cause)) {}
  /// A writable array is not a literal: its contents may come from anywhere and need not end where it does.
  template <std::size_t N> ParlentoException(char (&)[N], std::exception_ptr = nullptr) = delete;

  /// The message meant for the user, absent when the failure carries none.
  const std::optional<platform::LineText> &message() const noexcept { return message_; }
  /// The failure that led to this one, or null.
  const std::exception_ptr &cause() const noexcept { return cause_; }
  /// The exception's type name, used in stack-trace output of --allow-exceptions.
  virtual const char *typeName() const noexcept { return "ParlentoException"; }
  const char *what() const noexcept override { return message_ ? message_->str().c_str() : ""; }

private:
  std::optional<platform::LineText> message_;
  std::exception_ptr cause_;
};

/// The message of any exception held in `error`: a ParlentoException's own message (absent when it has none),
/// what() of another std::exception taken as outside text (its tabs and line feeds escaped), absent for anything
/// else or a null pointer.
std::optional<platform::LineText> messageOf(const std::exception_ptr &error);

} // namespace cli::exceptions

/// Declares a failure type that derives directly from ParlentoException with the usual constructors.
#define PARLENTO_DECLARE_EXCEPTION(Name)                                                                               \
  class Name : public ::cli::exceptions::ParlentoException {                                                           \
  public:                                                                                                              \
    using ParlentoException::ParlentoException;                                                                        \
    const char *typeName() const noexcept override { return #Name; }                                                   \
  }
