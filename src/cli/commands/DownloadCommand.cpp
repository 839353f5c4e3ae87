#include "cli/commands/DownloadCommand.hpp"

#include "cli/commands/TagOption.hpp"
#include "cli/commands/impl/DownloadImpl.hpp"

namespace cli::commands {

DownloadCommand::DownloadCommand() : AbstractDUCommand("download", "Download translated files and store them locally") {
  addOption(tagOption());
}

void DownloadCommand::run() {
  AbstractBaseCommand::run();
  // -f is accepted for symmetry with upload and has no effect on a download.
  impl::DownloadImpl(getFinalUrl(), config(), keyFile(), writeKey(), readKey(), groups(), params(), value("tag"),
                     branch(), quiet(), simulate(), failOnGroups())
      .process();
}

} // namespace cli::commands
