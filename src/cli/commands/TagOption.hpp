#pragma once

#include "cli/platform/cmdline/OptionSpec.hpp"

namespace cli::commands {

/// The -t/--tag option of the commands that can work on a named release tag; its key is "tag".
platform::cmdline::OptionSpec tagOption();

} // namespace cli::commands
