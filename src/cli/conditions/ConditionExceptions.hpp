#pragma once

#include "cli/exceptions/ParlentoException.hpp"

#include <optional>
#include <string>

namespace cli::conditions {

/// A condition names an operation that does not exist (exit 10).
class ConditionUnknownOperationException : public exceptions::ParlentoException {
public:
  explicit ConditionUnknownOperationException(std::optional<std::string> name) : name(std::move(name)) {}
  const char *typeName() const noexcept override { return "ConditionUnknownOperationException"; }
  std::optional<std::string> name;
};

/// A condition operation rejected its parameters (exit 11).
class ConditionOperationFailedException : public exceptions::ParlentoException {
public:
  ConditionOperationFailedException(std::string name, std::string expression, std::string reason)
      : name(std::move(name)), expression(std::move(expression)), reason(std::move(reason)) {}
  const char *typeName() const noexcept override { return "ConditionOperationFailedException"; }
  std::string name;       ///< the operation's name
  std::string expression; ///< the condition expression as written
  std::string reason;     ///< the message for the user
};

} // namespace cli::conditions
