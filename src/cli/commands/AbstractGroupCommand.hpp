#pragma once

#include "cli/commands/AbstractBaseCommand.hpp"

#include <map>
#include <optional>
#include <string>

namespace cli::commands {

/// The global option values that a group hands to its subcommand: "url", "config", "keyFile", "readKey",
/// "writeKey" and, except for `branch`, "branch".
using SharedOptions = std::map<std::string, std::string, std::less<>>;

/// Whether a group passes its -b/--branch value on to its subcommands.
enum class BranchSharing { Shared, Dropped };

/// Base of the command groups (`batch`, `branch`, `conversion`, `file`, `tag`): a group does no work itself; its
/// run performs the prologue and stores the global options for the subcommand that runs after it.
///
/// Usage: a group derives from this class and adds its subcommands (plain platform::cmdline::Command objects,
/// without global options) in its constructor. The parser runs the group before the subcommand, so a
/// subcommand's run() reads the values back through its own position in the tree:
///
///   void MySubcommand::run() {
///     const std::string url = AbstractGroupCommand::requireShared(*this, "url");       // required
///     const std::string config = AbstractGroupCommand::requireShared(*this, "config"); // required
///     const auto keyFile = AbstractGroupCommand::findShared(*this, "keyFile");          // optional
///     ...
///   }
///
/// Global options belong before the subcommand name ("batch -b develop approve --lang de").
class AbstractGroupCommand : public AbstractBaseCommand {
public:
  AbstractGroupCommand(BranchOption branchOption, BranchSharing branchSharing, std::string name, std::string help);

  /// Prologue, then fills sharedOptions() from the global options. A group run without a subcommand (possible
  /// only while the group has none) reports that the operation is not available.
  void run() override;

  /// The values stored by run(), created empty on first use.
  SharedOptions &sharedOptions();

  /// The shared options of the group above `subcommand`. Throws std::logic_error (with no message) when no group
  /// above it has run.
  static const SharedOptions &sharedOptionsOf(const platform::cmdline::Command &subcommand);
  /// The value under `key` for `subcommand`; throws std::logic_error (with no message) when it is missing.
  static const std::string &requireShared(const platform::cmdline::Command &subcommand, std::string_view key);
  /// The value under `key` for `subcommand`, none when it is missing.
  static std::optional<std::string> findShared(const platform::cmdline::Command &subcommand, std::string_view key);

private:
  BranchSharing branchSharing_;
  std::optional<SharedOptions> sharedOptions_;
};

} // namespace cli::commands
