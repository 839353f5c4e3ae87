/*
 * Builds the `file` group with list, rename and delete subcommands, which all read the group's
 * shared url, config, key and branch values instead of options of their own. List passes them
 * straight to the file listing. Rename and delete go through buildAction, which combines those
 * values with the file-id argument, a service path and extra headers into one file action. Rename
 * turns its --path and --file options into headers through renameHeaders, while delete sends none.
 */
#include "cli/commands/FileCommand.hpp"

#include "cli/commands/impl/FileActionImpl.hpp"
#include "cli/commands/impl/FileListImpl.hpp"
#include "cli/platform/Unicode.hpp"

#include <memory>

namespace cli::commands {

namespace {

// One key names the argument both where it is declared and where it is looked up, so rename and
// delete stay in step.
constexpr const char *kFileIdKey = "file-id";

platform::cmdline::ArgumentSpec fileIdArgument() {
  return {.key = kFileIdKey, .help = "File ID returned by the 'file list' command"};
}

// Builds the rename or delete operation of `command` from its group's shared options.
impl::FileActionImpl buildAction(const platform::cmdline::Command &command, std::string servicePath,
                                 platform::http::Headers extraHeaders) {
  // url and config come through requireShared; the keys and the branch come through findShared and
  // may be absent.
  const std::string &url = AbstractGroupCommand::requireShared(command, "url");
  const std::string &config = AbstractGroupCommand::requireShared(command, "config");
  auto keyFile = AbstractGroupCommand::findShared(command, "keyFile");
  auto writeKey = AbstractGroupCommand::findShared(command, "writeKey");
  auto readKey = AbstractGroupCommand::findShared(command, "readKey");
  // This is the first value of the file-id argument that each caller declares through
  // fileIdArgument.
  const std::string &fileId = command.values(kFileIdKey).front();
  return impl::FileActionImpl(url, config, std::move(keyFile), std::move(writeKey), std::move(readKey),
                              std::move(servicePath), fileId, std::move(extraHeaders),
                              AbstractGroupCommand::findShared(command, "branch"));
}

} // namespace

FileCommand::FileCommand()
    : AbstractGroupCommand(BranchOption::Shown, BranchSharing::Shared, "file", "Manage files on Parlento") {
  addSubcommand(std::make_unique<ListCommand>());
  addSubcommand(std::make_unique<RenameCommand>());
  addSubcommand(std::make_unique<DeleteCommand>());
}

FileCommand::ListCommand::ListCommand() : Command("list", "List all existing files on Parlento") {}

void FileCommand::ListCommand::run() {
  const std::string &url = AbstractGroupCommand::requireShared(*this, "url");
  const std::string &config = AbstractGroupCommand::requireShared(*this, "config");
  impl::FileListImpl(url, config, AbstractGroupCommand::findShared(*this, "keyFile"),
                     AbstractGroupCommand::findShared(*this, "writeKey"),
                     AbstractGroupCommand::findShared(*this, "readKey"),
                     AbstractGroupCommand::findShared(*this, "branch"))
      .process();
}

FileCommand::RenameCommand::RenameCommand() : Command("rename", "Rename file on Parlento") {
  addArgument(fileIdArgument());
  // The new name is spelled -f/--file, not --name; renameHeaders reads it by the key "name".
  addOption({.key = "path", .names = {"-p", "--path"}, .help = "New path. Don't specify if you don't want to change."});
  addOption(
      {.key = "name", .names = {"-f", "--file"}, .help = "New filename. Don't specify if you don't want to change."});
}

// For example, --path docs without --file gives one X-Parlento-Path header; with neither option
// the list is empty and the request carries no rename header.
platform::http::Headers FileCommand::RenameCommand::renameHeaders() const {
  platform::http::Headers headers;
  // Values go to the service as given, surrounding blanks included.
  if (!platform::unicode::isBlank(value("path"))) {
    headers.emplace_back("X-Parlento-Path", value("path"));
  }
  if (!platform::unicode::isBlank(value("name"))) {
    headers.emplace_back("X-Parlento-Name", value("name"));
  }
  return headers;
}

void FileCommand::RenameCommand::run() { buildAction(*this, "/v2/files/rename", renameHeaders()).process(); }

FileCommand::DeleteCommand::DeleteCommand() : Command("delete", "Delete file and its data (irreversible operation)") {
  addArgument(fileIdArgument());
}

// Delete sends no extra headers, only the file id.
void FileCommand::DeleteCommand::run() { buildAction(*this, "/v2/files/delete", {}).process(); }

} // namespace cli::commands
