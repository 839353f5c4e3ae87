#pragma once

#include "cli/exceptions/ParlentoException.hpp"

#include <string>

namespace cli::transforms {

/// A template refers to a variable that is not defined (exit 20).
class TransformUnknownVariableException : public exceptions::ParlentoException {
public:
  explicit TransformUnknownVariableException(std::string variable) : variable(std::move(variable)) {}
  const char *typeName() const noexcept override { return "TransformUnknownVariableException"; }
  std::string variable;
};

/// A template names an operation that does not exist (exit 21).
class TransformUnknownOperationException : public exceptions::ParlentoException {
public:
  explicit TransformUnknownOperationException(std::string name) : name(std::move(name)) {}
  const char *typeName() const noexcept override { return "TransformUnknownOperationException"; }
  std::string name;
};

/// An operation rejected its parameters or its input (exit 22).
class TransformOperationFailedException : public exceptions::ParlentoException {
public:
  TransformOperationFailedException(std::string name, std::string operation, std::string reason)
      : name(std::move(name)), operation(std::move(operation)), reason(std::move(reason)) {}
  const char *typeName() const noexcept override { return "TransformOperationFailedException"; }
  std::string name;      ///< the operation's name
  std::string operation; ///< the operation text as written in the template
  std::string reason;    ///< the message for the user
};

/// Variables refer to each other in a cycle (exit 23).
class TransformCyclicReferenceException : public exceptions::ParlentoException {
public:
  explicit TransformCyclicReferenceException(std::string variable) : variable(std::move(variable)) {}
  const char *typeName() const noexcept override { return "TransformCyclicReferenceException"; }
  std::string variable;
};

/// A variable holds the marker of a failed automatic detection (exit 24).
class TransformAutodetectFailureException : public exceptions::ParlentoException {
public:
  explicit TransformAutodetectFailureException(std::string variable) : variable(std::move(variable)) {}
  const char *typeName() const noexcept override { return "TransformAutodetectFailureException"; }
  std::string variable;
};

} // namespace cli::transforms
