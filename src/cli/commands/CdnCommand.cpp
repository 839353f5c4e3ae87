/*
 * Declares the `cdn` command with the tag option; run performs the base prologue, then passes the
 * endpoint, configuration, keys, tag and branch to the CDN listing.
 */
#include "cli/commands/CdnCommand.hpp"

#include "cli/commands/TagOption.hpp"
#include "cli/commands/impl/CdnListImpl.hpp"

namespace cli::commands {

CdnCommand::CdnCommand()
    : AbstractBaseCommand(ConfigCheck::None, BranchOption::Shown, "cdn", "List all files on the Parlento CDN") {
  addOption(tagOption());
}

void CdnCommand::run() {
  AbstractBaseCommand::run();
  impl::CdnListImpl(getFinalUrl(), config(), keyFile(), writeKey(), readKey(), value("tag"), branch()).process();
}

} // namespace cli::commands
