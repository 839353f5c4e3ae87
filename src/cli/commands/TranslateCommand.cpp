/*
 * Defines the `translate` command. Its constructor registers the visible options (--from, --to,
 * --text/-t, --key, --input, --compact) and three hidden ones (--engine, --level, --fallback),
 * where only engine, level and key get defaults. run() checks that there is something to
 * translate, then passes every option value and the inherited connection settings to
 * TranslateRealtimeImpl in a single call.
 */
#include "cli/commands/TranslateCommand.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/commands/OptionValidators.hpp"
#include "cli/commands/impl/TranslateRealtimeImpl.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/Unicode.hpp"

#include <optional>

namespace cli::commands {

using platform::cmdline::OptionKind;
using platform::cmdline::ValueCompletion;

TranslateCommand::TranslateCommand()
    : AbstractBaseCommand(ConfigCheck::None, BranchOption::Shown, "translate", "Translate text using AI in realtime") {
  addOption({.key = "from",
             .names = {"--from"},
             .valueName = "LOCALE",
             .help = "Source language locale code (e.g., en)",
             .validator = validateSourceLanguage});
  addOption({.key = "to",
             .names = {"--to"},
             .valueName = "LOCALE",
             .help = "Target language locale code (e.g., cs)",
             .validator = validateTargetLanguage});
  addOption({.key = "engine",
             .names = {"--engine"},
             .valueName = "ENGINE",
             .help = "Translation engine (default: parlentoAi)",
             .defaultValue = "parlentoAi",
             .hidden = true});
  addOption({.key = "level",
             .names = {"--level"},
             .valueName = "LEVEL",
             .help = "Translation level (default: full)",
             .defaultValue = "full",
             .hidden = true});
  addOption(
      {.key = "fallback", .names = {"--fallback"}, .valueName = "FALLBACK", .help = "Fallback engine", .hidden = true});
  addOption({.key = "text", .names = {"--text", "-t"}, .valueName = "TEXT", .help = "Text to translate directly"});
  addOption({.key = "key",
             .names = {"--key"},
             .valueName = "KEY",
             .help = "Key for the translated text (used with --text; default: text)",
             .defaultValue = "text"});
  addOption({.key = "input",
             .names = {"--input"},
             .valueName = "FILE",
             .help = "Path to JSON file containing items to translate (alternative to --text)",
             .completion = ValueCompletion::Path});
  addOption({.key = "compact",
             .names = {"--compact"},
             .help = "Output compact JSON instead of pretty-printed (only meaningful with --input)",
             .kind = OptionKind::Flag});
}

// The base prologue runs first, so even a run that is then rejected for missing input has gone
// through the base checks.
void TranslateCommand::run() {
  AbstractBaseCommand::run();
  const std::string &text = value("text");
  const std::string &input = value("input");
  // Blank means empty or whitespace only. With both blank, a ConfigException goes to
  // ExceptionProcessor and no request is made. Giving both is not rejected here; both values reach
  // the implementation.
  if (platform::unicode::isBlank(text) && platform::unicode::isBlank(input)) {
    ExceptionProcessor::processException(
        std::make_exception_ptr(exceptions::ConfigException("Please provide either --text or --input.")));
    return;
  }
  // A blank --fallback becomes std::nullopt, so the implementation sees "no fallback" rather than
  // an empty engine name. For example, `--fallback " "` passes nullopt.
  const std::string &fallback = value("fallback");
  // The values are passed by position and several of them are plain strings, so their order must
  // match TranslateRealtimeImpl's parameters. A swap of, say, from and to would still compile.
  impl::TranslateRealtimeImpl(
      getFinalUrl(), config(), keyFile(), writeKey(), readKey(), value("from"), value("to"), value("engine"),
      value("level"), platform::unicode::isBlank(fallback) ? std::nullopt : std::optional<std::string>(fallback), text,
      value("key"), input, branch(), flag("compact"))
      .process();
}

} // namespace cli::commands
