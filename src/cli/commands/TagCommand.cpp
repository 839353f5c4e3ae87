/*
 * Builds the `tag` group and its six subcommands. Each subcommand reads the group's shared url,
 * config and key values through readShared, and the shared branch through findShared, then hands
 * them to one of three operations. Publish and delete share ActionCommand, which takes a tag
 * argument and a --sync flag. Rename and promote share ParamActionCommand, which adds a second
 * argument whose value is sent as the parameter. Merge declares the merge options and three tag
 * arguments and gathers them into a MergeConfig in buildConfig; list takes nothing of its own.
 */
#include "cli/commands/TagCommand.hpp"

#include "cli/commands/impl/TagActionImpl.hpp"
#include "cli/commands/impl/TagListImpl.hpp"
#include "cli/commands/impl/TagMergeImpl.hpp"
#include "cli/platform/cmdline/UsageError.hpp"

#include <algorithm>
#include <memory>
#include <optional>

namespace cli::commands {

using platform::cmdline::OptionKind;
using platform::cmdline::OptionSpec;

namespace {

// Help text of the tag-name argument, shared by ActionCommand and ParamActionCommand.
constexpr const char *kTagHelp = "Tag name";

// The global option values that the group stored for `command`, in the order they are read.
struct Shared {
  // url and config come from requireShared and the key values from findShared, so only the three
  // keys are optional.
  std::string url;
  std::string config;
  // An empty optional stands for a key option the group did not store.
  std::optional<std::string> keyFile;
  std::optional<std::string> writeKey;
  std::optional<std::string> readKey;
};

// Fills url and config at construction and the three keys afterwards; the nullopt placeholders
// keep the members in their declared order.
Shared readShared(const platform::cmdline::Command &command) {
  Shared shared{AbstractGroupCommand::requireShared(command, "url"),
                AbstractGroupCommand::requireShared(command, "config"), std::nullopt, std::nullopt, std::nullopt};
  shared.keyFile = AbstractGroupCommand::findShared(command, "keyFile");
  shared.writeKey = AbstractGroupCommand::findShared(command, "writeKey");
  shared.readKey = AbstractGroupCommand::findShared(command, "readKey");
  return shared;
}

// Builds a flag with a single spelling; the key is the name the run methods pass to flag().
OptionSpec flagOption(std::string key, std::string name, std::string help) {
  return {.key = std::move(key), .names = {std::move(name)}, .help = std::move(help), .kind = OptionKind::Flag};
}

// Builds a single-value option whose default is used when it is not given.
OptionSpec valueOption(std::string key, std::string name, std::string valueName, std::string help,
                       std::string defaultValue) {
  return {.key = std::move(key),
          .names = {std::move(name)},
          .valueName = std::move(valueName),
          .help = std::move(help),
          .defaultValue = std::move(defaultValue)};
}

// Builds an option that may be given several times; its values are read back as a list with
// values(key).
OptionSpec repeatedOption(std::string key, std::string name, std::string valueName, std::string help) {
  return {.key = std::move(key),
          .names = {std::move(name)},
          .valueName = std::move(valueName),
          .help = std::move(help),
          .kind = OptionKind::Repeated};
}

// Copies a repeated option's values into the set type MergeConfig uses; a value given twice is
// inserted twice and held as a set holds it.
tools::records::OrderedSet<std::string> setOf(const std::vector<std::string> &values) {
  tools::records::OrderedSet<std::string> set;
  for (const std::string &value : values) {
    set.insert(value);
  }
  return set;
}

} // namespace

// Subcommands are added in the order publish, rename, promote, merge, list, delete; the group
// shows its branch option and shares it with them.
TagCommand::TagCommand()
    : AbstractGroupCommand(BranchOption::Shown, BranchSharing::Shared, "tag", "Manage release tags") {
  addSubcommand(std::make_unique<PublishCommand>());
  addSubcommand(std::make_unique<RenameCommand>());
  addSubcommand(std::make_unique<PromoteCommand>());
  addSubcommand(std::make_unique<MergeCommand>());
  addSubcommand(std::make_unique<ListCommand>());
  addSubcommand(std::make_unique<DeleteCommand>());
}

// path_ is the service path the action operation is sent to; name and help go to the base command.
TagCommand::ActionCommand::ActionCommand(std::string name, std::string path, std::string help)
    : Command(std::move(name), std::move(help)), path_(std::move(path)) {
  addArgument({.key = "tag", .help = kTagHelp});
  // Only the subcommands built on ActionCommand offer --sync; ParamActionCommand always passes
  // false.
  addOption(flagOption("sync", "--sync",
                       "Perform the operation synchronously. By default, the operation is performed asynchronously."));
}

// Passes nullopt as the parameter because publish and delete take a tag only; for example, `tag
// publish v1 --sync` sends v1 to /v2/tags/create with sync on.
void TagCommand::ActionCommand::run() {
  const Shared shared = readShared(*this);
  impl::TagActionImpl(shared.url, shared.config, shared.keyFile, shared.writeKey, shared.readKey, path_,
                      values("tag").front(), std::nullopt, flag("sync"),
                      AbstractGroupCommand::findShared(*this, "branch"))
      .process();
}

TagCommand::PublishCommand::PublishCommand()
    : ActionCommand("publish", "/v2/tags/create", "Publish the current translations under the release tag") {}

TagCommand::DeleteCommand::DeleteCommand()
    : ActionCommand("delete", "/v2/tags/delete", "Delete release tag and corresponding data") {}

// paramName becomes the key of the second argument and paramHelp its help, so each derived command
// names its own parameter.
TagCommand::ParamActionCommand::ParamActionCommand(std::string name, std::string paramName, std::string paramHelp,
                                                   std::string path, std::string help)
    : Command(std::move(name), std::move(help)), path_(std::move(path)) {
  addArgument({.key = "tag", .help = kTagHelp});
  // The argument's key is its name in help and usage errors.
  addArgument({.key = std::move(paramName), .help = std::move(paramHelp)});
}

// The parameter is read through the key of the last declared argument, which is the one the
// constructor adds second; an argument declared after it would change what is sent. Sync is always
// false here.
void TagCommand::ParamActionCommand::run() {
  const Shared shared = readShared(*this);
  impl::TagActionImpl(shared.url, shared.config, shared.keyFile, shared.writeKey, shared.readKey, path_,
                      values("tag").front(), values(arguments().back().key).front(), false,
                      AbstractGroupCommand::findShared(*this, "branch"))
      .process();
}

// For example, `tag rename v1 v2` sends v1 with parameter v2 to /v2/tags/rename.
TagCommand::RenameCommand::RenameCommand()
    : ParamActionCommand("rename", "new-name", "New name", "/v2/tags/rename", "Rename release tag") {}

// For example, `tag promote v1 prod` sends v1 with the target prod to /v2/tags/promote.
TagCommand::PromoteCommand::PromoteCommand()
    : ParamActionCommand("promote", "target", "Target tag", "/v2/tags/promote", "Promote tag to another") {}

// Each option key declared here must match the key buildConfig reads, and keys differ from
// spellings: --no-key-prefix is read as dontUseKeyPrefix and --no-arrays-checks as noArrayChecks.
TagCommand::MergeCommand::MergeCommand()
    : Command("merge", "Merge tags; allows for updating content, languages and keys in existing tags") {
  OptionSpec mode = valueOption("mode", "--mode", "MODE",
                                "Merge mode; allowed values: none, missing (default), update, overwrite", "missing");
  // A --mode value outside mergeModes is rejected as a usage error before the merge runs.
  mode.validator = validateMode;
  addOption(std::move(mode));
  addOption(flagOption("noArrayChecks", "--no-arrays-checks",
                       "Merge string arrays even if the merged item doesn't have the same number of elements as the "
                       "target tag's source language item"));
  addOption(flagOption("differentSources", "--different-sources",
                       "By default, only items with the same source language content for both source and target tag "
                       "are merged; with this option you can disable this behavior"));
  addOption(
      flagOption("addKeys", "--add-keys", "Add string keys missing in the target tag but existing in the source tag"));
  addOption(flagOption("renameKeys", "--rename-keys", "Rename string keys that were renamed in the source tag"));
  addOption(flagOption("removeKeys", "--remove-keys", "Remove string keys not existing in the source tag"));
  // Each --file adds one value; with none, the files set stays empty.
  addOption(repeatedOption("files", "--file", "FILE",
                           "File to merge (e.g., path1/path2/file.json); can be used multiple times to specify more "
                           "files; if not present, all files are merged"));
  addOption(repeatedOption(
      "keys", "--key", "KEY",
      "Key to merge; can be used multiple times to specify more keys; if not present, all keys are merged"));
  // The key separator defaults to a single dot when --key-level-separator is not given.
  addOption(valueOption("keySeparator", "--key-level-separator", "STRING",
                        "String used as separator for structured keys; default: '.'", "."));
  addOption(
      flagOption("removeUnlistedKeys", "--remove-unlisted-keys", "Remove keys not listed using the `--key` option"));
  addOption(flagOption("dontUseKeyPrefix", "--no-key-prefix",
                       "Don't use `p:` and `a:` for prefixing plurals and string arrays for the `--key` option"));
  addOption(flagOption("updateProject", "--update-project",
                       "Use project information from the source tag; default: keep information from the target tag"));
  addOption(flagOption("updateMeta", "--update-meta",
                       "Update meta information for string keys; meta information stores additional data for arrays "
                       "and plurals"));
  addOption(flagOption("updateLanguages", "--update-languages",
                       "Change publish/hidden state for languages using information from the source tag"));
  addOption(flagOption("addLanguages", "--add-languages",
                       "Add languages missing in the target tag but existing in the source tag"));
  // kNotGiven as the default lets the merge config tell an absent --languages from a given one;
  // the publish and unpublish lists use the same marker.
  addOption(valueOption("languages", "--languages", "LANGS",
                        "Comma-separated list of languages to merge; if not present, all languages in the target tag "
                        "are merged",
                        models::MergeConfig::kNotGiven));
  addOption(flagOption("removeUnlistedLanguages", "--remove-unlisted-languages",
                       "Remove languages not listed in the `--languages` option"));
  addOption(
      flagOption("removeMissingLanguages", "--remove-missing-languages", "Remove languages missing in the source tag"));
  addOption(valueOption("publishLanguages", "--publish-languages", "LANGS",
                        "Comma-separated list of languages to change state to published (and not hidden)",
                        models::MergeConfig::kNotGiven));
  addOption(valueOption("unpublishLanguages", "--unpublish-languages", "LANGS",
                        "Comma-separated list of languages to change state to unpublished",
                        models::MergeConfig::kNotGiven));
  // Three positional arguments in the order source, target, output; buildConfig reads the first
  // value of each.
  addArgument({.key = "source_tag", .help = "Source tag name"});
  addArgument({.key = "target_tag", .help = "Target tag name"});
  addArgument({.key = "output_tag", .help = "Output tag name"});
}

// Built once on the first call; validateMode only needs membership, and the order matches the help
// text.
const std::vector<std::string> &TagCommand::MergeCommand::mergeModes() {
  static const std::vector<std::string> modes{"none", "missing", "update", "overwrite"};
  return modes;
}

// Exact, case-sensitive match: "Update" or " update" is rejected.
void TagCommand::MergeCommand::validateMode(const std::string &value) {
  const auto &modes = mergeModes();
  if (std::find(modes.begin(), modes.end(), value) == modes.end()) {
    throw platform::cmdline::UsageError("Please provide valid merge mode!");
  }
}

// Copies each parsed value into a fresh MergeConfig; keys and files pass through setOf, while the
// three language lists stay as raw text for the merge to interpret.
models::MergeConfig TagCommand::MergeCommand::buildConfig() const {
  models::MergeConfig merge;
  merge.sourceTag = values("source_tag").front();
  merge.targetTag = values("target_tag").front();
  merge.outputTag = values("output_tag").front();
  merge.mode = value("mode");
  merge.noArrayChecks = flag("noArrayChecks");
  merge.differentSources = flag("differentSources");
  merge.addKeys = flag("addKeys");
  merge.removeKeys = flag("removeKeys");
  merge.keys = setOf(values("keys"));
  merge.files = setOf(values("files"));
  merge.keySeparator = value("keySeparator");
  merge.removeUnlistedKeys = flag("removeUnlistedKeys");
  merge.noKeyPrefix = flag("dontUseKeyPrefix");
  merge.updateProject = flag("updateProject");
  merge.updateMeta = flag("updateMeta");
  merge.updateLanguages = flag("updateLanguages");
  merge.addLanguages = flag("addLanguages");
  merge.languages = value("languages");
  merge.removeUnlistedLanguages = flag("removeUnlistedLanguages");
  merge.removeMissingLanguages = flag("removeMissingLanguages");
  merge.publishLanguages = value("publishLanguages");
  merge.unpublishLanguages = value("unpublishLanguages");
  merge.renameKeys = flag("renameKeys");
  return merge;
}

// Uses the same shared values as the other subcommands, plus the built merge config and the shared
// branch.
void TagCommand::MergeCommand::run() {
  const Shared shared = readShared(*this);
  impl::TagMergeImpl(shared.url, shared.config, shared.keyFile, shared.writeKey, shared.readKey, buildConfig(),
                     AbstractGroupCommand::findShared(*this, "branch"))
      .process();
}

TagCommand::ListCommand::ListCommand() : Command("list", "List all existing named tags") {}

// List has no arguments of its own and sends only the shared values and branch to the tag listing.
void TagCommand::ListCommand::run() {
  const Shared shared = readShared(*this);
  impl::TagListImpl(shared.url, shared.config, shared.keyFile, shared.writeKey, shared.readKey,
                    AbstractGroupCommand::findShared(*this, "branch"))
      .process();
}

} // namespace cli::commands
