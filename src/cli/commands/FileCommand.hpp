#pragma once

#include "cli/commands/AbstractGroupCommand.hpp"
#include "cli/platform/http/Http.hpp"

namespace cli::commands {

/// The `file` group: management of the project's files on the service (list, rename, delete).
class FileCommand : public AbstractGroupCommand {
public:
  FileCommand();

  /// `list`: lists the project's files with their ids.
  class ListCommand : public platform::cmdline::Command {
  public:
    ListCommand();
    void run() override;
  };

  /// `rename`: gives a file a new path and/or name.
  class RenameCommand : public platform::cmdline::Command {
  public:
    RenameCommand();
    /// The headers that carry the new path and name; an option that is blank is left out.
    platform::http::Headers renameHeaders() const;
    void run() override;
  };

  /// `delete`: deletes a file and its data.
  class DeleteCommand : public platform::cmdline::Command {
  public:
    DeleteCommand();
    void run() override;
  };
};

} // namespace cli::commands
