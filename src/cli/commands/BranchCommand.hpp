#pragma once

#include "cli/commands/AbstractGroupCommand.hpp"
#include "cli/commands/impl/BranchCreateImpl.hpp"
#include "cli/commands/impl/BranchDeleteImpl.hpp"
#include "cli/commands/impl/BranchListImpl.hpp"
#include "cli/commands/impl/BranchMainImpl.hpp"
#include "cli/commands/impl/BranchMergeImpl.hpp"
#include "cli/commands/impl/BranchRenameImpl.hpp"
#include "cli/commands/impl/BranchSeparateImpl.hpp"
#include "cli/commands/impl/branch/BranchAccess.hpp"

#include <string>

namespace cli::commands {

/// The `branch` group: creating, listing, merging, renaming, promoting, separating and deleting the project's
/// branches. Its -b/--branch is hidden from help and not passed on: the branches are the subcommands' arguments.
class BranchCommand : public AbstractGroupCommand {
public:
  BranchCommand();

  /// The endpoint, configuration path and keys that the group stored for `subcommand`. Throws std::logic_error
  /// (with no message) when the group has not run.
  static impl::branch::BranchAccess accessOf(const platform::cmdline::Command &subcommand);

  /// `branch create` and `branch empty`: a new branch TARGET from SOURCE.
  class CreateCommand : public platform::cmdline::Command {
  public:
    CreateCommand() : CreateCommand("create", "Create a branch from the project", false) {}
    void run() override;
    /// The operation for the parsed arguments.
    impl::BranchCreateImpl buildImpl() const;

  protected:
    CreateCommand(std::string name, std::string help, bool empty);

  private:
    bool empty_;
  };

  /// `branch empty`: a new, empty branch TARGET from SOURCE.
  class EmptyCommand : public CreateCommand {
  public:
    EmptyCommand() : CreateCommand("empty", "Create an empty branch from the project", true) {}
  };

  /// `branch list`: lists the project's branches.
  class ListCommand : public platform::cmdline::Command {
  public:
    ListCommand();
    void run() override;
    impl::BranchListImpl buildImpl() const;
  };

  /// The merge family: `analyze`, `conflicts`, `failures` and `merge`, which differ in their operation.
  class MergeBasedCommand : public platform::cmdline::Command {
  public:
    MergeBasedCommand(std::string name, std::string help, std::string operation);
    void run() override;
    impl::BranchMergeImpl buildImpl() const;
    /// The request for the parsed arguments and options.
    models::MergeBranches buildRequest() const;

  private:
    std::string operation_;
  };

  class AnalyzeCommand : public MergeBasedCommand {
  public:
    AnalyzeCommand() : MergeBasedCommand("analyze", "List changes to be applied for branch merging", "analysis") {}
  };

  class ConflictsCommand : public MergeBasedCommand {
  public:
    ConflictsCommand() : MergeBasedCommand("conflicts", "List all conflicts for branch merging", "conflicts") {}
  };

  class FailuresCommand : public MergeBasedCommand {
  public:
    FailuresCommand() : MergeBasedCommand("failures", "List all failures for branch merging", "failures") {}
  };

  class MergeCommand : public MergeBasedCommand {
  public:
    MergeCommand() : MergeBasedCommand("merge", "Merge changes from source to target branch", "merge") {}
  };

  /// `branch rename`: BRANCH gets the name NAME.
  class RenameCommand : public platform::cmdline::Command {
  public:
    RenameCommand();
    void run() override;
    impl::BranchRenameImpl buildImpl() const;
  };

  /// `branch main`: BRANCH becomes the main branch, the current main branch is renamed to NAME.
  class MainCommand : public platform::cmdline::Command {
  public:
    MainCommand();
    void run() override;
    impl::BranchMainImpl buildImpl() const;
  };

  /// `branch separate`: BRANCH becomes a standalone project.
  class SeparateCommand : public platform::cmdline::Command {
  public:
    SeparateCommand();
    void run() override;
    impl::BranchSeparateImpl buildImpl() const;
  };

  /// `branch delete`: BRANCH is deleted.
  class DeleteCommand : public platform::cmdline::Command {
  public:
    DeleteCommand();
    void run() override;
    impl::BranchDeleteImpl buildImpl() const;
  };
};

} // namespace cli::commands
