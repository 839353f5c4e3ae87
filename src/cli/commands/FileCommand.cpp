#include "cli/commands/FileCommand.hpp"

namespace cli::commands {

FileCommand::FileCommand()
    : AbstractGroupCommand(BranchOption::Shown, BranchSharing::Shared, "file", "Manage files on Parlento") {}

} // namespace cli::commands
