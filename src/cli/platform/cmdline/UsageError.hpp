#pragma once

#include <stdexcept>

namespace cli::platform::cmdline {

// A problem with the command line as the user typed it. Validators throw it; the parser prints the usage line
// followed by the message and ends with status 1.
class UsageError : public std::runtime_error {
public:
  using runtime_error::runtime_error;
};

} // namespace cli::platform::cmdline
