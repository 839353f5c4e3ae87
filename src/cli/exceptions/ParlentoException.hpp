#pragma once

#include <exception>
#include <optional>
#include <string>

namespace cli::exceptions {

/// Common base of the program's failures: an optional user-facing message and an optional cause.
class ParlentoException : public std::exception {
public:
  ParlentoException() = default;
  explicit ParlentoException(std::optional<std::string> message, std::exception_ptr cause = nullptr)
      : message_(std::move(message)), cause_(std::move(cause)) {}

  /// The message meant for the user, absent when the failure carries none.
  const std::optional<std::string> &message() const noexcept { return message_; }
  /// The failure that led to this one, or null.
  const std::exception_ptr &cause() const noexcept { return cause_; }
  /// The exception's type name, used in stack-trace output of --allow-exceptions.
  virtual const char *typeName() const noexcept { return "ParlentoException"; }
  const char *what() const noexcept override { return message_ ? message_->c_str() : ""; }

private:
  std::optional<std::string> message_;
  std::exception_ptr cause_;
};

/// The message of any exception held in `error`: a ParlentoException's own message (absent when it has none),
/// what() of another std::exception, absent for anything else or a null pointer.
std::optional<std::string> messageOf(const std::exception_ptr &error);

} // namespace cli::exceptions

/// Declares a failure type that derives directly from ParlentoException with the usual constructors.
#define PARLENTO_DECLARE_EXCEPTION(Name)                                                                         \
  class Name : public ::cli::exceptions::ParlentoException {                                                     \
  public:                                                                                                        \
    using ParlentoException::ParlentoException;                                                                  \
    const char *typeName() const noexcept override { return #Name; }                                             \
  }
