#pragma once

#include "cli/platform/cmdline/ArgumentSpec.hpp"
#include "cli/platform/cmdline/OptionSpec.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace cli::platform::cmdline {

namespace detail {
struct CommandAccess;
}

// A command of the command line: its options, positional arguments and subcommands, and, after parseAndRun(),
// the values the user gave. Derive from it to give a command a body (run) or a whole-command check (validate).
//
// A command with subcommands takes no positional arguments of its own: its first positional word names the
// subcommand, and its own options stand before that name ("prog group -x 1 sub --other").
class Command {
public:
  // Names (of commands and options) may hold only ASCII letters, digits and "-_.+"; throws std::invalid_argument
  // for any other name, or one that begins with "-".
  explicit Command(std::string name, std::string help = {}, bool hidden = false);
  virtual ~Command();
  Command(const Command &) = delete;
  Command &operator=(const Command &) = delete;

  // Declares an option. Throws std::invalid_argument for an empty key, a key or name already declared on this
  // command, no names, or a name that is not "-" or "--" followed by allowed characters.
  Command &addOption(OptionSpec declared);
  // Declares the next positional argument. Throws std::invalid_argument for an empty or repeated key or counts
  // that cannot be met (minCount < 0, maxCount 0 or below minCount unless -1).
  Command &addArgument(ArgumentSpec declared);
  // Adds a subcommand; help lists subcommands in the order they were added. Throws std::invalid_argument for
  // a null command or a name already used by another subcommand.
  Command &addSubcommand(std::unique_ptr<Command> sub);

  // The command's own action, called parent before child once the whole line has passed validation.
  virtual void run() {}
  // false: when the command has subcommands and none is named, the parser prints this command's help (status 0)
  // instead of running it.
  virtual bool invokeWithoutSubcommand() const { return false; }
  // true: when nothing follows this command's name, the parser prints its help (status 0).
  virtual bool printHelpOnEmptyArgs() const { return false; }
  // Whole-command check, called after this command's option and argument validators and before any run();
  // throws UsageError to reject the command line.
  virtual void validate() {}

  const std::string &name() const;
  const std::string &help() const;
  bool hidden() const;
  const std::vector<OptionSpec> &options() const;
  const std::vector<ArgumentSpec> &arguments() const;
  const std::vector<std::unique_ptr<Command>> &subcommands() const;
  // The command this one was added to; nullptr for the root.
  Command *parent() const;
  // The subcommand named on the command line; nullptr when none was named or before parsing.
  Command *invokedSubcommand() const;

  // Values of the last parse. They exist only for commands on the invoked path, from the time the whole line has
  // been read (so validators may read other options of any command on the path). Each throws std::logic_error
  // when the key is not declared with a fitting kind or when the command has not been parsed.

  // Final value of a Value option: the last occurrence, else its default.
  const std::string &value(std::string_view key) const;
  // Whether a Flag option was given.
  bool flag(std::string_view key) const;
  // Whether the option (any kind) appeared on the command line, or the argument received at least one word.
  bool given(std::string_view key) const;
  // All values of a Repeated option, or the words of a positional argument, in command-line order.
  const std::vector<std::string> &values(std::string_view key) const;

private:
  friend struct detail::CommandAccess;

  void requireParsed(std::string_view key) const;
  const OptionSpec *findOption(std::string_view key) const;
  const ArgumentSpec *findArgument(std::string_view key) const;
  bool keyInUse(std::string_view key) const;

  std::string name_;
  std::string help_;
  bool hidden_;
  std::vector<OptionSpec> options_;
  std::vector<ArgumentSpec> arguments_;
  std::vector<std::unique_ptr<Command>> subcommands_;
  Command *parent_ = nullptr;

  // Parse results.
  bool parsed_ = false;
  Command *invoked_ = nullptr;
  std::map<std::string, std::string, std::less<>> finalValues_;
  std::map<std::string, std::vector<std::string>, std::less<>> lists_;
  std::set<std::string, std::less<>> given_;
};

} // namespace cli::platform::cmdline
