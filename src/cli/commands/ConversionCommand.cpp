#include "cli/commands/ConversionCommand.hpp"

namespace cli::commands {

ConversionCommand::ConversionCommand()
    : AbstractGroupCommand(BranchOption::Shown, BranchSharing::Shared, "conversion",
                           "Access information related to format conversions") {}

} // namespace cli::commands
