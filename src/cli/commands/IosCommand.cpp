/*
 * Declares the `ios` command with an output path option, which defaults to parlento.ios, and the
 * tag option; run sets only two globals before downloading.
 */
#include "cli/commands/IosCommand.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/commands/TagOption.hpp"
#include "cli/commands/impl/IosImpl.hpp"

namespace cli::commands {

IosCommand::IosCommand()
    : AbstractBaseCommand(ConfigCheck::None, BranchOption::Shown, "ios", "Download initial data for iOS") {
  addOption({.key = "output",
             .names = {"-o", "--output"},
             .valueName = "PATH",
             .help = "Where to store downloaded file",
             .defaultValue = "parlento.ios",
             .completion = platform::cmdline::ValueCompletion::Path});
  addOption(tagOption());
}

void IosCommand::run() {
  // Only part of the prologue: stack traces stay off for this command whatever --allow-exceptions says.
  GLOBAL_WORKING_DIR = workingDirectory();
  // Colours follow the inverse of the no-colours choice.
  GLOBAL_USE_COLORS = !noColors();
  // IosImpl takes the branch before the tag and output, unlike the argument order of the listing
  // commands.
  impl::IosImpl(getFinalUrl(), config(), keyFile(), writeKey(), readKey(), branch(), value("tag"), value("output"))
      .process();
}

} // namespace cli::commands
