#pragma once

#include "cli/commands/AbstractGroupCommand.hpp"

namespace cli::commands {

/// The `branch` group: creating, listing and merging the project's branches. Its -b/--branch is hidden from help
/// and not passed on.
class BranchCommand : public AbstractGroupCommand {
public:
  BranchCommand();

  /// `branch list`: lists the project's branches.
  class ListCommand : public platform::cmdline::Command {
  public:
    ListCommand();
    void run() override;
  };
};

} // namespace cli::commands
