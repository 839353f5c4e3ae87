/*
 * Returns a new option spec on each call, keyed "tag", with TAG as its value name and no default
 * or validator.
 */
#include "cli/commands/TagOption.hpp"

namespace cli::commands {

platform::cmdline::OptionSpec tagOption() {
  return {.key = "tag",
          .names = {"-t", "--tag"},
          .valueName = "TAG",
          .help = "Perform the operation for the given named tag."};
}

} // namespace cli::commands
