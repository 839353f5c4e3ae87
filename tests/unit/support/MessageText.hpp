#pragma once

#include "cli/exceptions/ParlentoException.hpp"

#include <exception>
#include <optional>
#include <string>

namespace testing_support {

/// The text of a failure's message, absent when it has none: what the checks compare with the expected words.
inline std::optional<std::string> messageText(const std::optional<cli::platform::LineText> &message) {
  return message ? std::optional<std::string>(message->str()) : std::nullopt;
}

/// The text of the message of the failure held in `error` (see cli::exceptions::messageOf).
inline std::optional<std::string> causeText(const std::exception_ptr &error) {
  return messageText(cli::exceptions::messageOf(error));
}

} // namespace testing_support
