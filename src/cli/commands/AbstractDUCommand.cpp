/*
 * Adds the simulate, quiet, force, missing-group and parameter options and the positional groups
 * on top of the common service options. The configuration file named by -c must exist and -b is
 * shown in help. The accessors read the parsed flags, the repeated -p values and the groups by
 * key.
 */
#include "cli/commands/AbstractDUCommand.hpp"

namespace cli::commands {

using platform::cmdline::OptionKind;

AbstractDUCommand::AbstractDUCommand(std::string name, std::string help)
    : AbstractBaseCommand(ConfigCheck::RequireExisting, BranchOption::Shown, std::move(name), std::move(help)) {
  addOption({.key = "simulate",
             .names = {"-s", "--simulate"},
             .help = "Do not upload files; only simulate collecting process and print list of files",
             .kind = OptionKind::Flag});
  addOption({.key = "quiet",
             .names = {"-q", "--quiet"},
             .help = "Do not print information about configuration and collected files",
             .kind = OptionKind::Flag});
  addOption({.key = "force",
             .names = {"-f", "--force"},
             .help = "Upload even if the validation fails; use only if you are sure that your configuration is correct",
             .kind = OptionKind::Flag});
  // The three spellings are names of one key, so any of them sets the same flag.
  addOption({.key = "failOnGroups",
             .names = {"--failOnMissingGroups", "--failonmissinggroups", "--fail_on_missing_groups"},
             .help = "Fail when non-existent group is provided on the command line",
             .kind = OptionKind::Flag});
  // Repeated: each -p adds one key:value string to params() in the order given.
  addOption({.key = "params",
             .names = {"-p", "--param"},
             .help = "Add extra parameter for processing; format is key:value",
             .kind = OptionKind::Repeated});
  // minCount 0 means no group has to be named on the command line.
  addArgument({.key = "groups",
               .help = "Define groups to be uploaded separated with a space. The default group is always uploaded. "
                       "If no groups are provided, only the default one is uploaded.",
               .minCount = 0,
               .maxCount = -1});
}

bool AbstractDUCommand::simulate() const { return flag("simulate"); }
bool AbstractDUCommand::quiet() const { return flag("quiet"); }
bool AbstractDUCommand::force() const { return flag("force"); }
bool AbstractDUCommand::failOnGroups() const { return flag("failOnGroups"); }
const std::vector<std::string> &AbstractDUCommand::params() const { return values("params"); }
const std::vector<std::string> &AbstractDUCommand::groups() const { return values("groups"); }

} // namespace cli::commands
