/*
 * Declares the options shared by every command that talks to the service and turns them into
 * process-wide state. The constructor registers colour, working directory, endpoint, exception
 * trace, configuration, key and branch options, moving in the endpoint specifications that
 * endpointOptions builds. Validators on -c and -k check the named files while the command line is
 * parsed, resolving them against -d directly. After parsing, run copies -d, --no-colors and
 * --allow-exceptions into the global flags, and the typed accessors read the parsed values by key.
 */
#include "cli/commands/AbstractBaseCommand.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/commands/OptionValidators.hpp"
#include "cli/commands/ServiceEndpoint.hpp"

namespace cli::commands {

using platform::cmdline::OptionKind;
using platform::cmdline::OptionSpec;
using platform::cmdline::ValueCompletion;

// configCheck_ is set in the member list, before the validators that read it are registered; they
// capture this and read the command's own choice when the command line is parsed.
AbstractBaseCommand::AbstractBaseCommand(ConfigCheck configCheck, BranchOption branchOption, std::string name,
                                         std::string help, bool hidden)
    : Command(std::move(name), std::move(help), hidden), configCheck_(configCheck) {
  addOption(
      {.key = "noColors", .names = {"--no-colors"}, .help = "Disable using colored output.", .kind = OptionKind::Flag});
  addOption({.key = "workingDirectory",
             .names = {"-d", "--working-dir"},
             .help = "Set working directory that all paths will be relative to",
             .completion = ValueCompletion::Directory});
  // The three endpoint specifications are taken apart so that --allow-exceptions is registered
  // between -u/--url and the test and local options.
  EndpointOptions endpoint = endpointOptions();
  addOption(std::move(endpoint.url));
  addOption({.key = "allowExceptions",
             .names = {"--allow-exceptions"},
             .help = "Allow exceptions to be thrown.",
             .kind = OptionKind::Flag,
             .hidden = true});
  addOption(std::move(endpoint.testUrl));
  addOption(std::move(endpoint.localUrl));
  // The existence checks read -d themselves: they run before the prologue has stored it.
  addOption({.key = "config",
             .names = {"-c", "--config"},
             .valueName = "FILE",
             .help = "Override configuration file; default: parlento.json",
             .defaultValue = "parlento.json",
             .validator =
                 [this](const std::string &value) {
                   // With ConfigCheck::None any -c value is accepted here, whether or not the file
                   // exists.
                   if (configCheck_ == ConfigCheck::RequireExisting) {
                     validateConfigFile(workingDirectory(), value);
                   }
                 },
             .completion = ValueCompletion::Path});
  // Unlike -c, a given -k file is always validated against the working directory.
  addOption({.key = "keyFile",
             .names = {"-k", "--keys"},
             .valueName = "FILE",
             .help = "Override/provide read and write keys from a separate file",
             .validator = [this](const std::string &value) { validateKeyFile(workingDirectory(), value); },
             .completion = ValueCompletion::Path});
  addOption({.key = "readKey",
             .names = {"-r", "--read-key"},
             .valueName = "KEY",
             .help = "Override/provide the read key on the command line"});
  addOption({.key = "writeKey",
             .names = {"-w", "--write-key"},
             .valueName = "KEY",
             .help = "Override/provide the write key on the command line"});
  addOption({.key = "branch",
             .names = {"-b", "--branch"},
             .valueName = "BRANCH",
             .help = "Perform the operation for the given branch",
             .hidden = branchOption == BranchOption::Hidden});
}

// Derived commands need these globals before their own work; a derived run that skips this call
// leaves the values set by resetGlobalOptions.
void AbstractBaseCommand::run() {
  GLOBAL_WORKING_DIR = workingDirectory();
  GLOBAL_USE_COLORS = !noColors();
  GLOBAL_ALLOW_EXCEPTIONS = allowExceptions();
}

std::string AbstractBaseCommand::getFinalUrl() const { return chooseEndpoint(localUrl(), testUrl(), url()); }

// Every accessor reads the parsed value under the key given to addOption in the constructor, so
// renaming a key means changing both places.
bool AbstractBaseCommand::noColors() const { return flag("noColors"); }
const std::string &AbstractBaseCommand::workingDirectory() const { return value("workingDirectory"); }
const std::string &AbstractBaseCommand::url() const { return value("url"); }
bool AbstractBaseCommand::allowExceptions() const { return flag("allowExceptions"); }
bool AbstractBaseCommand::testUrl() const { return flag("testUrl"); }
const std::string &AbstractBaseCommand::localUrl() const { return value("localUrl"); }
const std::string &AbstractBaseCommand::config() const { return value("config"); }
const std::string &AbstractBaseCommand::keyFile() const { return value("keyFile"); }
const std::string &AbstractBaseCommand::readKey() const { return value("readKey"); }
const std::string &AbstractBaseCommand::writeKey() const { return value("writeKey"); }
const std::string &AbstractBaseCommand::branch() const { return value("branch"); }

} // namespace cli::commands
