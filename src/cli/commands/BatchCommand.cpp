#include "cli/commands/BatchCommand.hpp"

namespace cli::commands {

BatchCommand::BatchCommand()
    : AbstractGroupCommand(BranchOption::Shown, BranchSharing::Shared, "batch", "Batch operations on phrases") {}

} // namespace cli::commands
