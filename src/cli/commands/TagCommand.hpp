#pragma once

#include "cli/commands/AbstractGroupCommand.hpp"
#include "cli/models/MergeConfig.hpp"

#include <string>
#include <vector>

namespace cli::commands {

/// The `tag` group: management of the project's release tags (publish, rename, promote, merge, list, delete).
class TagCommand : public AbstractGroupCommand {
public:
  TagCommand();

  /// A tag operation on one tag (`publish`, `delete`): the argument TAG and the flag --sync.
  class ActionCommand : public platform::cmdline::Command {
  public:
    ActionCommand(std::string name, std::string path, std::string help);
    void run() override;

  private:
    std::string path_;
  };

  /// `publish`: publishes the current translations under a tag.
  class PublishCommand : public ActionCommand {
  public:
    PublishCommand();
  };

  /// `delete`: deletes a tag and its data.
  class DeleteCommand : public ActionCommand {
  public:
    DeleteCommand();
  };

  /// A tag operation with a second tag name (`rename`, `promote`): the arguments TAG and `paramName`.
  class ParamActionCommand : public platform::cmdline::Command {
  public:
    ParamActionCommand(std::string name, std::string paramName, std::string paramHelp, std::string path,
                       std::string help);
    void run() override;

  private:
    std::string path_;
  };

  /// `rename`: gives a tag a new name.
  class RenameCommand : public ParamActionCommand {
  public:
    RenameCommand();
  };

  /// `promote`: promotes a tag onto another.
  class PromoteCommand : public ParamActionCommand {
  public:
    PromoteCommand();
  };

  /// `merge`: merges a source tag into a target tag as an output tag.
  class MergeCommand : public platform::cmdline::Command {
  public:
    MergeCommand();
    /// The merge modes that --mode accepts, in this order.
    static const std::vector<std::string> &mergeModes();
    /// Rejects a value that is not exactly one of mergeModes() with "Please provide valid merge mode!".
    static void validateMode(const std::string &value);
    /// The merge request of this run, every field taken from the options and arguments.
    models::MergeConfig buildConfig() const;
    void run() override;
  };

  /// `list`: lists the project's tags.
  class ListCommand : public platform::cmdline::Command {
  public:
    ListCommand();
    void run() override;
  };
};

} // namespace cli::commands
