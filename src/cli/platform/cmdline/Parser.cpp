#include "cli/platform/cmdline/Parser.hpp"

namespace cli::platform::cmdline {

Outcome parseAndRun(Command &, const std::vector<std::string> &, const Environment &, std::ostream &, std::ostream &,
                    const std::string &) {
  return {true, 1};
}

} // namespace cli::platform::cmdline
