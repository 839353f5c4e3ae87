/*
 * Defines the `upload` command. The upload-specific options are added on top of those
 * AbstractDUCommand provides. run() sets the process-wide content-length switch, then hands the
 * options and the inherited values (groups, params, branch, quiet, simulate, force, failOnGroups)
 * to UploadImpl. UploadImpl does the work.
 */
#include "cli/commands/UploadCommand.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/commands/OptionValidators.hpp"
#include "cli/commands/impl/UploadImpl.hpp"

namespace cli::commands {

using platform::cmdline::OptionKind;

UploadCommand::UploadCommand() : AbstractDUCommand("upload", "Upload localizable files to Parlento for translating") {
  // --app-version is checked by validateAppVersion when it is parsed. The remaining options are
  // either free text (--project) or flags, and --skip-limit-check is hidden from help.
  addOption({.key = "appVersion",
             .names = {"-v", "--app-version"},
             .valueName = "INT",
             .help = "Override/provide the app version on the command line",
             .validator = validateAppVersion});
  addOption({.key = "project",
             .names = {"--project"},
             .help = "Only perform upload if the project slug or ID match the specified one"});
  addOption({.key = "async",
             .names = {"--async"},
             .help = "Do not wait for the server to process the uploaded data and report errors.",
             .kind = OptionKind::Flag});
  addOption({.key = "disableContentLength",
             .names = {"--disable-content-length"},
             .help = "Disable Content-Length header when uploading data; use only when the upload operation fails "
                     "with 'bad request'",
             .kind = OptionKind::Flag});
  addOption({.key = "skipLimitCheck",
             .names = {"--skip-limit-check"},
             .help = "Skip the check for the maximum upload file size; the check is still performed on the server.",
             .kind = OptionKind::Flag,
             .hidden = true});
}

// The base prologue runs before the global switch is written, so nothing in it sees this run's
// --disable-content-length value.
void UploadCommand::run() {
  AbstractBaseCommand::run();
  // Set before the endpoint is chosen, so that --local can still switch it on.
  GLOBAL_OPTION_DISABLE_CONTENT_LENGTH = flag("disableContentLength");
  // The arguments are positional and include a run of flags, so their order must match
  // UploadImpl's constructor. Two adjacent flags swapped would still compile.
  impl::UploadImpl(getFinalUrl(), config(), keyFile(), writeKey(), readKey(), value("appVersion"), groups(), params(),
                   value("project"), branch(), flag("skipLimitCheck"), quiet(), simulate(), force(), flag("async"),
                   failOnGroups())
      .process();
}

} // namespace cli::commands
