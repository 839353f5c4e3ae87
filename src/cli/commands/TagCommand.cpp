#include "cli/commands/TagCommand.hpp"

namespace cli::commands {

TagCommand::TagCommand()
    : AbstractGroupCommand(BranchOption::Shown, BranchSharing::Shared, "tag", "Manage release tags") {}

} // namespace cli::commands
