#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace cli::tools::json {

// Where in the input text a reading error was found. Offset counts bytes from 0; line and column count
// from 1, the column in bytes.
struct JsonPosition {
  std::size_t offset = 0;
  std::size_t line = 1;
  std::size_t column = 1;

  friend bool operator==(const JsonPosition &, const JsonPosition &) = default;
};

// Failure of the JSON module: malformed input while reading (with the position), or a value that does not
// have the kind or form an operation needs (without a position).
class JsonException : public std::runtime_error {
public:
  explicit JsonException(const std::string &message);

  // The message is the reason followed by " at line L, column C".
  JsonException(const std::string &reason, JsonPosition position);

  // The reason without the position text.
  const std::string &reason() const noexcept { return reason_; }

  // The position of a reading error; none for other failures.
  const std::optional<JsonPosition> &position() const noexcept { return position_; }

private:
  std::string reason_;
  std::optional<JsonPosition> position_;
};

} // namespace cli::tools::json
