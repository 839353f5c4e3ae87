/*
 * Declares the `languages` command with a --csv flag and an -a/--add list; run splits the list
 * with languagesToAdd and passes it, the branch and the CSV choice to the languages operation.
 */
#include "cli/commands/LanguagesCommand.hpp"

#include "cli/commands/impl/LanguagesImpl.hpp"
#include "cli/platform/Unicode.hpp"

namespace cli::commands {

using platform::cmdline::OptionKind;

LanguagesCommand::LanguagesCommand()
    : AbstractBaseCommand(ConfigCheck::None, BranchOption::Shown, "languages",
                          "List languages available on Parlento along with the status") {
  addOption({.key = "csv",
             .names = {"--csv"},
             .help = "Output as CSV instead of formatted table.",
             .kind = OptionKind::Flag});
  addOption({.key = "add",
             .names = {"-a", "--add"},
             .valueName = "LANGS",
             .help = "A list of languages to be added to the project separated by comma."});
}

void LanguagesCommand::run() {
  AbstractBaseCommand::run();
  // An empty --add text yields no list, so nothing is added.
  auto toAdd = languagesToAdd(value("add"));
  impl::LanguagesImpl(getFinalUrl(), config(), keyFile(), writeKey(), readKey(), std::move(toAdd), branch(),
                      flag("csv"))
      .process();
}

std::optional<std::vector<std::string>> LanguagesCommand::languagesToAdd(std::string_view add) {
  std::vector<std::string> languages;
  while (true) {
    const auto comma = add.find(',');
    // substr(0, npos) takes the rest of the text, so the last item goes through the same step; for
    // example, "en, ,de," yields en and de.
    const std::string_view item = platform::unicode::trim(add.substr(0, comma));
    if (!item.empty()) {
      languages.emplace_back(item);
    }
    if (comma == std::string_view::npos) {
      break;
    }
    // Skips past the comma; a trailing comma leaves an empty item, which is then dropped.
    add.remove_prefix(comma + 1);
  }
  if (languages.empty()) {
    return std::nullopt;
  }
  return languages;
}

} // namespace cli::commands
