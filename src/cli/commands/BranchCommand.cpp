#include "cli/commands/BranchCommand.hpp"

#include "cli/commands/impl/BranchListImpl.hpp"

#include <memory>

namespace cli::commands {

BranchCommand::BranchCommand()
    : AbstractGroupCommand(BranchOption::Hidden, BranchSharing::Dropped, "branch", "Create and merge branches") {
  addSubcommand(std::make_unique<ListCommand>());
}

BranchCommand::ListCommand::ListCommand() : Command("list", "List all existing branches") {}

void BranchCommand::ListCommand::run() {
  const std::string &url = AbstractGroupCommand::requireShared(*this, "url");
  const std::string &config = AbstractGroupCommand::requireShared(*this, "config");
  impl::BranchListImpl(url, config, AbstractGroupCommand::findShared(*this, "keyFile").value_or(""),
                       AbstractGroupCommand::findShared(*this, "writeKey").value_or(""),
                       AbstractGroupCommand::findShared(*this, "readKey").value_or(""))
      .process();
}

} // namespace cli::commands
