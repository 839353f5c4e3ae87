/*
 * Builds the `branch` group and its eleven subcommands. Each subcommand's run() calls buildImpl(),
 * which gathers the group's stored endpoint, configuration and keys through accessOf, adds the
 * subcommand's positional arguments and options, and calls process() on the resulting impl. The
 * four merge-family commands share MergeBasedCommand, which turns --strategy and the flags into a
 * models::MergeBranches request. They differ only in the operation name given to BranchMergeImpl
 * and in which flags are hidden. create and empty share CreateCommand and differ only in empty_.
 */
#include "cli/commands/BranchCommand.hpp"

#include "cli/platform/Unicode.hpp"
#include "cli/platform/cmdline/UsageError.hpp"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace cli::commands {

namespace {

using platform::cmdline::ArgumentSpec;
using platform::cmdline::OptionKind;

// These are the six values --strategy accepts, and buildRequest maps each of them onto the
// request's conflict settings.
const std::array<std::string_view, 6> kStrategies = {"skip", "reference", "time", "time-bidi", "source", "target"};

void validateStrategy(const std::string &value) {
  // Only an exact match passes, so "Time" or "time_bidi" is rejected.
  for (std::string_view strategy : kStrategies) {
    if (value == strategy) {
      return;
    }
  }
  throw platform::cmdline::UsageError(
      "The value must be one of: `skip`, `reference`, `time`, `time-bidi`, `source`, `target`.");
}

// A blank text gives no list; otherwise every piece between commas, trimmed, empty pieces kept.
std::optional<std::vector<std::string>> commaList(const std::string &text) {
  // An absent or blank --langs or --keys leaves the request field as nullopt rather than a list
  // holding one empty string.
  if (platform::unicode::isBlank(text)) {
    return std::nullopt;
  }
  std::vector<std::string> pieces;
  // Empty pieces are kept, so "cs,,de " gives {"cs", "", "de"}.
  for (const std::string &piece : platform::unicode::split(text, ",")) {
    pieces.emplace_back(platform::unicode::trim(piece));
  }
  return pieces;
}

const std::string &argument(const platform::cmdline::Command &command, std::string_view key) {
  // Returns the first value the parser stored under the positional key.
  return command.values(key).front();
}

} // namespace

BranchCommand::BranchCommand()
    : AbstractGroupCommand(BranchOption::Hidden, BranchSharing::Dropped, "branch", "Create and merge branches") {
  addSubcommand(std::make_unique<CreateCommand>());
  addSubcommand(std::make_unique<EmptyCommand>());
  addSubcommand(std::make_unique<ListCommand>());
  addSubcommand(std::make_unique<AnalyzeCommand>());
  addSubcommand(std::make_unique<ConflictsCommand>());
  addSubcommand(std::make_unique<FailuresCommand>());
  addSubcommand(std::make_unique<MergeCommand>());
  addSubcommand(std::make_unique<RenameCommand>());
  addSubcommand(std::make_unique<MainCommand>());
  addSubcommand(std::make_unique<SeparateCommand>());
  addSubcommand(std::make_unique<DeleteCommand>());
}

impl::branch::BranchAccess BranchCommand::accessOf(const platform::cmdline::Command &subcommand) {
  // url and config are required, and a missing one throws std::logic_error. The three keys may be
  // missing and are passed on as none.
  const std::string &url = requireShared(subcommand, "url");
  const std::string &config = requireShared(subcommand, "config");
  return impl::branch::BranchAccess{url, config, findShared(subcommand, "keyFile"), findShared(subcommand, "writeKey"),
                                    findShared(subcommand, "readKey")};
}

BranchCommand::CreateCommand::CreateCommand(std::string name, std::string help, bool empty)
    : Command(std::move(name), std::move(help)), empty_(empty) {
  addArgument(ArgumentSpec{.key = "SOURCE", .help = "Source branch to create the new branch from"});
  addArgument(ArgumentSpec{.key = "TARGET", .help = "New branch name"});
  // --async is the only option of create and empty, and it is passed last to BranchCreateImpl.
  addOption({.key = "async",
             .names = {"--async"},
             .help = "Do not wait for the server to process the operation",
             .kind = OptionKind::Flag});
}

impl::BranchCreateImpl BranchCommand::CreateCommand::buildImpl() const {
  impl::branch::BranchAccess access = accessOf(*this);
  return impl::BranchCreateImpl(access.url, access.config, access.keyFile, access.writeKey, access.readKey,
                                argument(*this, "SOURCE"), argument(*this, "TARGET"), empty_, flag("async"));
}

void BranchCommand::CreateCommand::run() { buildImpl().process(); }

BranchCommand::ListCommand::ListCommand() : Command("list", "List all existing branches") {}

impl::BranchListImpl BranchCommand::ListCommand::buildImpl() const {
  impl::branch::BranchAccess access = accessOf(*this);
  return impl::BranchListImpl(access.url, access.config, access.keyFile, access.writeKey, access.readKey);
}

void BranchCommand::ListCommand::run() { buildImpl().process(); }

BranchCommand::MergeBasedCommand::MergeBasedCommand(std::string name, std::string help, std::string operation)
    : Command(std::move(name), std::move(help)), operation_(std::move(operation)) {
  // This decides which flags are visible. For `merge` the two no-fail flags are hidden, and for
  // analyze, conflicts and failures --dont-report-conflicts and --async are hidden.
  const bool merge = operation_ == "merge";
  addArgument(ArgumentSpec{.key = "SOURCE", .help = "Source branch to merge changes from"});
  addArgument(ArgumentSpec{.key = "TARGET", .help = "Branch to merge changes into"});
  // The helper registers each flag directly on this command, with its hidden state chosen per
  // operation.
  const auto flagOption = [this](std::string key, std::string name, std::string help, bool hidden) {
    addOption({.key = std::move(key),
               .names = {std::move(name)},
               .help = std::move(help),
               .kind = OptionKind::Flag,
               .hidden = hidden});
  };
  flagOption("noNewFiles", "--no-new-files", "Do not create new files in the target branch", false);
  flagOption("noNewLangs", "--no-new-langs", "Do not create new languages in the target branch", false);
  // buildRequest reads the key noNewPhrases back, while the user types --no-new-keys.
  flagOption("noNewPhrases", "--no-new-keys", "Do not create new keys in the target branch", false);
  flagOption("deprecateMissing", "--deprecate-missing", "Deprecate translations missing in the source branch", false);
  // The default is "skip", and validateStrategy rejects anything outside kStrategies before
  // buildRequest sees it.
  addOption({.key = "strategy",
             .names = {"--strategy"},
             .valueName = "STRATEGY",
             .help = "One of: `skip`, `reference`, `time`, `time-bidi`, `source`, `target`. Default value is "
                     "`skip`. Please see the documentation for more information.",
             .defaultValue = "skip",
             .validator = validateStrategy});
  flagOption("conflictsOnly", "--conflicts-only", "Process only conflicting translations, skip all others", false);
  flagOption("skipExisting", "--skip-existing", "Skip all items with existing translations", false);
  flagOption("noFailOnConflicts", "--no-fail-on-conflicts", "Do not fail if there are any conflicts", merge);
  flagOption("noFailOnFailures", "--no-fail-on-failures", "Do not fail if there are any failures", merge);
  flagOption("dontReportConflicts", "--dont-report-conflicts", "Do not report conflicts during merge", !merge);
  addOption({.key = "langs",
             .names = {"--langs"},
             .valueName = "CS,DE,FR",
             .help = "Comma-separated list of languages to process; if not specified, all languages are process"});
  // The key is "phrases" but the option name is --keys, so buildRequest reads it as
  // value("phrases").
  addOption({.key = "phrases",
             .names = {"--keys"},
             .valueName = "_aXXX,_aXXX",
             .help = "Comma-separated list of keys to process; if not specified, all keys are process"});
  flagOption("async", "--async", "Do not wait for the server to process the operation", !merge);
}

models::MergeBranches BranchCommand::MergeBasedCommand::buildRequest() const {
  models::MergeBranches request;
  request.branch1 = argument(*this, "SOURCE");
  request.branch2 = argument(*this, "TARGET");
  // The failure listing resolves nothing, so it always asks with the settings of "skip".
  const std::string strategy = operation_ == "failures" ? "skip" : value("strategy");
  // Only "source" and "target" are sent as resolveConflicts, and every other strategy sends
  // "skip".
  request.resolveConflicts = strategy == "source" || strategy == "target" ? strategy : "skip";
  // Worked cases: "reference" gives resolve skip, force false and no time flags. "time" gives
  // force true, time true and bidi false. "time-bidi" sets both time flags. "skip" gives force
  // true and no time flags.
  request.forceConflicts = strategy != "reference";
  request.timeBasedConflicts = strategy == "time" || strategy == "time-bidi";
  request.timeBasedBidirectional = strategy == "time-bidi";
  request.conflictsOnly = flag("conflictsOnly");
  request.skipExisting = flag("skipExisting");
  // The three no-new flags are negated, so giving --no-new-files sets createFiles to false.
  request.createFiles = !flag("noNewFiles");
  request.createPhrases = !flag("noNewPhrases");
  request.createLangs = !flag("noNewLangs");
  request.deprecateMissing = flag("deprecateMissing");
  request.dontReportConflicts = flag("dontReportConflicts");
  // Each list comes from commaList, which trims the pieces; a blank value stays nullopt.
  request.langs = commaList(value("langs"));
  request.phrases = commaList(value("phrases"));
  return request;
}

impl::BranchMergeImpl BranchCommand::MergeBasedCommand::buildImpl() const {
  models::MergeBranches request = buildRequest();
  impl::branch::BranchAccess access = accessOf(*this);
  // A merge is never failed by its report; the listings fail unless the user says otherwise.
  const bool merge = operation_ == "merge";
  // For example, `branch conflicts --no-fail-on-conflicts` passes false for conflicts and true for
  // failures. For `merge` both are false whatever the flags say.
  return impl::BranchMergeImpl(access.url, access.config, access.keyFile, access.writeKey, access.readKey, operation_,
                               std::move(request), !flag("noFailOnConflicts") && !merge,
                               !flag("noFailOnFailures") && !merge, flag("async"));
}

void BranchCommand::MergeBasedCommand::run() { buildImpl().process(); }

BranchCommand::RenameCommand::RenameCommand() : Command("rename", "Rename the branch to a different name") {
  addArgument(ArgumentSpec{.key = "BRANCH", .help = "Branch to be renamed"});
  addArgument(ArgumentSpec{.key = "NAME", .help = "New name for the branch"});
}

impl::BranchRenameImpl BranchCommand::RenameCommand::buildImpl() const {
  impl::branch::BranchAccess access = accessOf(*this);
  return impl::BranchRenameImpl(access.url, access.config, access.keyFile, access.writeKey, access.readKey,
                                argument(*this, "BRANCH"), argument(*this, "NAME"));
}

void BranchCommand::RenameCommand::run() { buildImpl().process(); }

// NAME becomes the new name of the current main branch; BRANCH keeps its role as the branch being
// promoted.
BranchCommand::MainCommand::MainCommand() : Command("main", "Promote the branch to be the main branch") {
  addArgument(ArgumentSpec{.key = "BRANCH", .help = "Branch to be promoted to the main branch"});
  addArgument(ArgumentSpec{.key = "NAME", .help = "New name for the current main branch"});
}

impl::BranchMainImpl BranchCommand::MainCommand::buildImpl() const {
  impl::branch::BranchAccess access = accessOf(*this);
  // The arguments follow the same BRANCH, NAME order as rename, but here NAME applies to the old
  // main branch.
  return impl::BranchMainImpl(access.url, access.config, access.keyFile, access.writeKey, access.readKey,
                              argument(*this, "BRANCH"), argument(*this, "NAME"));
}

void BranchCommand::MainCommand::run() { buildImpl().process(); }

BranchCommand::SeparateCommand::SeparateCommand() : Command("separate", "Separate the branch as a standalone project") {
  addArgument(ArgumentSpec{.key = "BRANCH", .help = "Branch to be separated"});
}

impl::BranchSeparateImpl BranchCommand::SeparateCommand::buildImpl() const {
  impl::branch::BranchAccess access = accessOf(*this);
  // Separate takes a single BRANCH argument and no options, so only the access values and BRANCH
  // reach BranchSeparateImpl.
  return impl::BranchSeparateImpl(access.url, access.config, access.keyFile, access.writeKey, access.readKey,
                                  argument(*this, "BRANCH"));
}

void BranchCommand::SeparateCommand::run() { buildImpl().process(); }

BranchCommand::DeleteCommand::DeleteCommand() : Command("delete", "Delete a branch from the project") {
  addArgument(ArgumentSpec{.key = "BRANCH", .help = "Branch to be deleted"});
}

impl::BranchDeleteImpl BranchCommand::DeleteCommand::buildImpl() const {
  impl::branch::BranchAccess access = accessOf(*this);
  // Delete declares no flags, so only the access values and BRANCH reach BranchDeleteImpl.
  return impl::BranchDeleteImpl(access.url, access.config, access.keyFile, access.writeKey, access.readKey,
                                argument(*this, "BRANCH"));
}

void BranchCommand::DeleteCommand::run() { buildImpl().process(); }

} // namespace cli::commands
