#pragma once

#include "cli/platform/cmdline/Command.hpp"

#include <string>
#include <vector>

namespace cli::platform::cmdline {

// What help pages and completion say of the help option that every command has.
inline constexpr const char *kHelpOptionText = "Show this message and exit.";

// Texts the parser shows about a command: its usage line and its help page.
class HelpFormatter {
public:
  // Names of the command and its ancestors from the root, separated by spaces ("prog group sub").
  static std::string commandPath(const Command &command);
  // "-h" and "--help" unless the command declares that name itself.
  static std::vector<std::string> helpNames(const Command &command);
  // The argument's key upper-cased: how messages name it.
  static std::string argumentName(const ArgumentSpec &argument);
  // How an argument appears in usage and help: KEY, [KEY], KEY... or [KEY]... (key upper-cased).
  static std::string argumentLabel(const ArgumentSpec &argument);
  // How an option appears in help: its names joined by ", ", then its value name ("TEXT" when none).
  static std::string optionLabel(const OptionSpec &option);
  // "Usage: prog group [OPTIONS] COMMAND [ARGS]..." without a line end.
  static std::string usageLine(const Command &command);
  // The whole help page: usage line, help text, arguments, visible options (the help option last) and visible
  // subcommands in the order they were added. Ends with a line end.
  static std::string helpPage(const Command &command);
};

} // namespace cli::platform::cmdline
