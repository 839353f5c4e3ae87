/*
 * Builds the `batch` group and its three subcommands, approve, translate and tm, each of which
 * declares its options in its constructor. On run, a subcommand reads the group's stored url,
 * config and keys through readShared, plus the optional branch. It combines them with its own
 * option values and flags into an impl object and calls process() on it. Validators for --lang,
 * --type and --engine reject bad values with a UsageError. The approval types and engine names are
 * static lists built once, on first use.
 */
#include "cli/commands/BatchCommand.hpp"

#include "cli/platform/Unicode.hpp"
#include "cli/platform/cmdline/UsageError.hpp"

#include <algorithm>
#include <memory>

namespace cli::commands {

using platform::cmdline::OptionKind;
using platform::cmdline::OptionSpec;
using platform::cmdline::UsageError;

namespace {

constexpr const char *kLangHelp = "Target language locale code (e.g., cs, de, fr)";
constexpr const char *kTypeHelp =
    "Approval type 'filter:selection'. The filter affects which versions are considered for approval. The "
    "selection affects which filtered version is preferred.\n"
    "The filter can be 'all' (all versions), 'human' (only versions from human translators), 'qrt' (only versions "
    "from QRT).\n"
    "The selection can be 'single' (only if there's one waiting version), 'latest' (latest version), 'human' "
    "(prefer version from human translator), 'qrt' (prefer version from QRT).\n"
    "Default is 'all:latest', approving the latest available version.";

// All three subcommands call this, and each gets its own OptionSpec with validateLang attached.
OptionSpec langOption() {
  return {.key = "lang",
          .names = {"--lang"},
          .valueName = "LOCALE",
          .help = kLangHelp,
          .validator = BatchCommand::validateLang};
}

// Flags default to visible; only deprecatedOption passes hidden as true.
OptionSpec flagOption(std::string key, std::string name, std::string help, bool hidden = false) {
  return {.key = std::move(key),
          .names = {std::move(name)},
          .help = std::move(help),
          .kind = OptionKind::Flag,
          .hidden = hidden};
}

OptionSpec phrasesOption(std::string help) {
  // --phrases defaults to "all", so when the option is not given the impl still receives "all"
  // rather than an empty text.
  return {.key = "phrases", .names = {"--phrases"}, .valueName = "IDS", .help = std::move(help), .defaultValue = "all"};
}

OptionSpec deprecatedOption() { return flagOption("deprecated", "--deprecated", "Include deprecated phrases", true); }
OptionSpec hiddenOption() { return flagOption("hidden", "--hidden", "Include hidden phrases"); }

// The global option values that the batch group stored for `command`, in the order they are read.
struct Shared {
  std::string url;
  std::string config;
  std::optional<std::string> keyFile;
  std::optional<std::string> writeKey;
  std::optional<std::string> readKey;
};

// requireShared throws std::logic_error when url or config is missing, while the keys may be
// absent and come back as none. The braced initializers fill the members in declaration order.
Shared readShared(const platform::cmdline::Command &command) {
  return Shared{AbstractGroupCommand::requireShared(command, "url"),
                AbstractGroupCommand::requireShared(command, "config"),
                AbstractGroupCommand::findShared(command, "keyFile"),
                AbstractGroupCommand::findShared(command, "writeKey"),
                AbstractGroupCommand::findShared(command, "readKey")};
}

} // namespace

BatchCommand::BatchCommand()
    : AbstractGroupCommand(BranchOption::Shown, BranchSharing::Shared, "batch", "Batch operations on phrases") {
  // The subcommands are registered in this order: approve, translate, tm.
  addSubcommand(std::make_unique<ApproveSubcommand>());
  addSubcommand(std::make_unique<TranslateSubcommand>());
  addSubcommand(std::make_unique<TmSubcommand>());
}

void BatchCommand::validateLang(const std::string &value) {
  // isBlank decides, so an empty value gives this message instead of reaching the impl.
  if (platform::unicode::isBlank(value)) {
    throw UsageError("Please provide a language using --lang");
  }
}

// --- approve ---

BatchCommand::ApproveSubcommand::ApproveSubcommand() : Command("approve", "Approve translations for a language") {
  // The call builds the static type list during construction, so later validateType calls only
  // read it.
  approvalTypes();
  addOption(langOption());
  addOption({.key = "type",
             .names = {"--type"},
             .valueName = "TYPE",
             .help = kTypeHelp,
             .defaultValue = "all:latest",
             .validator = validateType});
  // Always true: the flag's default is true and it has no negative form.
  addOption(flagOption("all-versions", "--all-versions", "Process all versions, not only unapproved ones"));
  addOption(flagOption("process-approved", "--process-approved",
                       "Include already approved translations (re-approving existing translations)"));
  addOption(deprecatedOption());
  addOption(hiddenOption());
  addOption(phrasesOption("Comma-separated phrase IDs or 'all'"));
}

const std::vector<std::string> &BatchCommand::ApproveSubcommand::approvalTypes() {
  // The list is filter-major: the outer loop is the filter, so it runs all:single, all:latest,
  // all:qrt, all:human, human:single and so on, for 3 × 4 = 12 entries.
  static const std::vector<std::string> types = [] {
    std::vector<std::string> built;
    for (const char *filter : {"all", "human", "qrt"}) {
      for (const char *selection : {"single", "latest", "qrt", "human"}) {
        built.push_back(std::string(filter) + ":" + selection);
      }
    }
    return built;
  }();
  return types;
}

void BatchCommand::ApproveSubcommand::validateType(const std::string &value) {
  const auto &types = approvalTypes();
  // The match is exact and case-sensitive, so "ALL:latest" or "all: latest" fails.
  if (std::find(types.begin(), types.end(), value) != types.end()) {
    return;
  }
  std::string message = "Type must be: ";
  // Every type is quoted and the entries are separated by ", ", which gives "Type must be:
  // 'all:single', 'all:latest', ...".
  for (std::size_t i = 0; i < types.size(); ++i) {
    message += (i == 0 ? "'" : ", '") + types[i] + "'";
  }
  throw UsageError(message);
}

impl::batch::ApproveImpl BatchCommand::ApproveSubcommand::buildImpl() const {
  Shared shared = readShared(*this);
  const bool allVersions = true; // the flag's default; giving it changes nothing
  // The strings are moved out of the local Shared, which is not used afterwards. The branch is
  // read with findShared, so the impl receives it as an optional.
  return impl::batch::ApproveImpl(std::move(shared.url), std::move(shared.config), std::move(shared.keyFile),
                                  std::move(shared.writeKey), std::move(shared.readKey), value("lang"), value("type"),
                                  allVersions || flag("all-versions"), flag("process-approved"), flag("deprecated"),
                                  flag("hidden"), value("phrases"), AbstractGroupCommand::findShared(*this, "branch"));
}

// Each run builds a new impl from the current parse and processes it at once.
void BatchCommand::ApproveSubcommand::run() { buildImpl().process(); }

// --- translate ---

BatchCommand::TranslateSubcommand::TranslateSubcommand()
    : Command("translate", "Machine translate phrases for a language") {
  addOption(langOption());
  addOption({.key = "engine",
             .names = {"--engine"},
             .valueName = "ENGINE",
             .help = "MT engine: google, amazon, azure, deepl, parlentoAi",
             .validator = validateEngine});
  addOption(flagOption("approve", "--approve", "Auto-approve translations"));
  addOption(flagOption("source-changed", "--source-changed", "Include phrases with source changed flag"));
  addOption(flagOption("waiting-for-review", "--waiting-for-review",
                       "Include phrases with versions waiting for review"));
  addOption(deprecatedOption());
  addOption(hiddenOption());
  addOption({.key = "source-lang",
             .names = {"--source-lang"},
             .valueName = "LOCALE",
             .help = "Override source language locale code"});
  addOption(phrasesOption("Comma-separated phrase IDs or 'all' (default)"));
}

const std::vector<std::string> &BatchCommand::TranslateSubcommand::engines() {
  static const std::vector<std::string> names = {"google", "amazon", "azure", "deepl", "parlentoAi"};
  return names;
}

void BatchCommand::TranslateSubcommand::validateEngine(const std::string &value) {
  // Blankness is checked first, so an empty --engine gets the request for an engine rather than
  // the list of allowed names.
  if (platform::unicode::isBlank(value)) {
    throw UsageError("Please provide an engine using --engine");
  }
  const auto &names = engines();
  // The match is exact, so "DeepL" or "parlentoai" is rejected.
  if (std::find(names.begin(), names.end(), value) != names.end()) {
    return;
  }
  std::string allowed;
  for (const std::string &name : names) {
    // The names are joined with ", " and no leading separator, which gives "google, amazon, azure,
    // deepl, parlentoAi".
    allowed += (allowed.empty() ? "" : ", ") + name;
  }
  throw UsageError("Invalid engine '" + value + "'. Allowed: " + allowed);
}

impl::batch::TranslateBatchImpl BatchCommand::TranslateSubcommand::buildImpl() const {
  Shared shared = readShared(*this);
  // Unlike approve, no flag is fixed here: every option is passed as parsed, in the order the
  // TranslateBatchImpl constructor takes them.
  return impl::batch::TranslateBatchImpl(
      std::move(shared.url), std::move(shared.config), std::move(shared.keyFile), std::move(shared.writeKey),
      std::move(shared.readKey), value("lang"), value("engine"), flag("approve"), flag("source-changed"),
      flag("waiting-for-review"), value("source-lang"), flag("deprecated"), flag("hidden"), value("phrases"),
      AbstractGroupCommand::findShared(*this, "branch"));
}

void BatchCommand::TranslateSubcommand::run() { buildImpl().process(); }

// --- tm ---

BatchCommand::TmSubcommand::TmSubcommand()
    : Command("tm", "Apply translation memory (Qavo) to phrases for a language") {
  addOption(langOption());
  addOption(flagOption("approve", "--approve", "Auto-approve translations"));
  // --source-projects has no validator, and its comma-separated text is passed to TmImpl unsplit.
  addOption({.key = "source-projects",
             .names = {"--source-projects"},
             .valueName = "IDS",
             .help = "Comma-separated connected project IDs to use as TM source"});
  // --all-sources and --external-only are independent flags, and nothing in this file checks them
  // against --source-projects.
  addOption(flagOption("all-sources", "--all-sources", "Use all connected projects as TM source"));
  addOption(flagOption("external-only", "--external-only", "Exclude current project from TM"));
  addOption(flagOption("waiting-for-review", "--waiting-for-review",
                       "Include phrases with versions waiting for review"));
  addOption(deprecatedOption());
  addOption(hiddenOption());
  addOption(phrasesOption("Comma-separated phrase IDs or 'all'"));
}

impl::batch::TmImpl BatchCommand::TmSubcommand::buildImpl() const {
  Shared shared = readShared(*this);
  // The same shared values are moved in as in approve, followed by the tm options in constructor
  // order and the optional branch last.
  return impl::batch::TmImpl(std::move(shared.url), std::move(shared.config), std::move(shared.keyFile),
                             std::move(shared.writeKey), std::move(shared.readKey), value("lang"), flag("approve"),
                             value("source-projects"), flag("all-sources"), flag("external-only"),
                             flag("waiting-for-review"), flag("deprecated"), flag("hidden"), value("phrases"),
                             AbstractGroupCommand::findShared(*this, "branch"));
}

void BatchCommand::TmSubcommand::run() { buildImpl().process(); }

} // namespace cli::commands
