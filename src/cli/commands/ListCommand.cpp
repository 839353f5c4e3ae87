/*
 * Declares the `list` command with the tag option; run performs the base prologue and passes the
 * endpoint, configuration, keys, tag and branch to the file listing.
 */
#include "cli/commands/ListCommand.hpp"

#include "cli/commands/TagOption.hpp"
#include "cli/commands/impl/ListImpl.hpp"

namespace cli::commands {

ListCommand::ListCommand()
    : AbstractBaseCommand(ConfigCheck::None, BranchOption::Shown, "list",
                          "List translated files available on Parlento") {
  addOption(tagOption());
}

void ListCommand::run() {
  AbstractBaseCommand::run();
  impl::ListImpl(getFinalUrl(), config(), keyFile(), writeKey(), readKey(), value("tag"), branch()).process();
}

} // namespace cli::commands
