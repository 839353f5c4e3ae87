/*
 * Builds the JSON module's exception: the plain form keeps the message as its reason and has no
 * position, and the reading form appends line and column to what() while reason() stays bare.
 */
#include "cli/tools/json/JsonException.hpp"

namespace cli::tools::json {

namespace {

std::string withPosition(const std::string &reason, const JsonPosition &position) {
  return reason + " at line " + std::to_string(position.line) + ", column " + std::to_string(position.column);
}

} // namespace

JsonException::JsonException(const std::string &message) : std::runtime_error(message), reason_(message) {}

JsonException::JsonException(const std::string &reason, JsonPosition position)
    : std::runtime_error(withPosition(reason, position)), reason_(reason), position_(position) {}

} // namespace cli::tools::json
