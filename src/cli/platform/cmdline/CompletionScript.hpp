#pragma once

#include "cli/platform/cmdline/Command.hpp"

#include <string>
#include <string_view>

namespace cli::platform::cmdline {

// Static shell-completion scripts for a command tree. The scripts complete subcommand names and option names for
// every command path, file names for options with ValueCompletion::Path, directory names for those with
// ValueCompletion::Directory, and nothing else for other option values.
// Hidden commands (with everything under them) and hidden options are left out entirely. The root command's name
// is the program name the scripts register for.
//
// Loading: bash `source <(script)`; zsh `source <(script)` after compinit; fish `script | source`.
class CompletionScript {
public:
  enum class Shell { Bash, Zsh, Fish };

  // Fish for "fish", Zsh for "zsh" (after trimming whitespace and lower-casing ASCII), Bash for anything else.
  static Shell shellFromName(std::string_view name);
  // The whole script for the given shell; ends with a line end.
  static std::string generate(const Command &root, Shell shell);
};

} // namespace cli::platform::cmdline
