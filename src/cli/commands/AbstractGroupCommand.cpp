/*
 * A group command runs first, performs the base prologue and copies its global option values into
 * a map that is created on first use. Subcommands that run afterwards find that map by walking up
 * their parent chain to the nearest group that has one. requireShared and findShared both go
 * through sharedOptionsOf and differ only in whether a missing key throws or yields none. The map
 * exists only after a group's run() or a call to sharedOptions(), so a subcommand that reads
 * earlier gets std::logic_error.
 */
#include "cli/commands/AbstractGroupCommand.hpp"

#include "cli/commands/impl/NotAvailable.hpp"

#include <stdexcept>

namespace cli::commands {

AbstractGroupCommand::AbstractGroupCommand(BranchOption branchOption, BranchSharing branchSharing, std::string name,
                                           std::string help)
    : AbstractBaseCommand(ConfigCheck::None, branchOption, std::move(name), std::move(help)),
      branchSharing_(branchSharing) {}

void AbstractGroupCommand::run() {
  // The base prologue runs before any value is stored.
  AbstractBaseCommand::run();
  sharedOptions()["url"] = getFinalUrl();
  sharedOptions()["config"] = config();
  sharedOptions()["keyFile"] = keyFile();
  sharedOptions()["readKey"] = readKey();
  sharedOptions()["writeKey"] = writeKey();
  // With BranchSharing::Dropped no "branch" key is written, so findShared(..., "branch") yields
  // none for that group's subcommands.
  if (branchSharing_ == BranchSharing::Shared) {
    sharedOptions()["branch"] = branch();
  }
  // The parser runs a group alone only when it has no subcommands to offer; that must not pass for success.
  if (invokedSubcommand() == nullptr) {
    impl::reportNotAvailable();
  }
}

SharedOptions &AbstractGroupCommand::sharedOptions() {
  if (!sharedOptions_) {
    sharedOptions_.emplace();
  }
  return *sharedOptions_;
}

const SharedOptions &AbstractGroupCommand::sharedOptionsOf(const platform::cmdline::Command &subcommand) {
  // The search starts at the parent, not at the subcommand itself, and stops at the first group
  // with a stored map, so the nearest group that has run wins.
  for (const auto *command = subcommand.parent(); command != nullptr; command = command->parent()) {
    const auto *group = dynamic_cast<const AbstractGroupCommand *>(command);
    if (group != nullptr && group->sharedOptions_) {
      return *group->sharedOptions_;
    }
  }
  // Cannot happen after a group run; the application frame reports it as an internal failure.
  throw std::logic_error("");
}

const std::string &AbstractGroupCommand::requireShared(const platform::cmdline::Command &subcommand,
                                                       std::string_view key) {
  const SharedOptions &options = sharedOptionsOf(subcommand);
  const auto found = options.find(key);
  if (found == options.end()) {
    throw std::logic_error("");
  }
  return found->second;
}

std::optional<std::string> AbstractGroupCommand::findShared(const platform::cmdline::Command &subcommand,
                                                            std::string_view key) {
  const SharedOptions &options = sharedOptionsOf(subcommand);
  const auto found = options.find(key);
  if (found == options.end()) {
    return std::nullopt;
  }
  // Returns a copy of the value, while requireShared returns a reference into the group's map.
  return found->second;
}

} // namespace cli::commands
