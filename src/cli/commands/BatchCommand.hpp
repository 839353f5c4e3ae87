#pragma once

#include "cli/commands/AbstractGroupCommand.hpp"
#include "cli/commands/impl/batch/ApproveImpl.hpp"
#include "cli/commands/impl/batch/TmImpl.hpp"
#include "cli/commands/impl/batch/TranslateBatchImpl.hpp"

#include <string>
#include <vector>

namespace cli::commands {

/// The `batch` group: batch operations on phrases (approve, machine translation, translation memory), each
/// started on the service for one target language and polled until it has finished.
class BatchCommand : public AbstractGroupCommand {
public:
  BatchCommand();

  /// `approve`: approves translations, choosing among the waiting versions by an approval type.
  class ApproveSubcommand : public platform::cmdline::Command {
  public:
    ApproveSubcommand();
    /// The twelve approval types filter:selection, filter-major, built once.
    static const std::vector<std::string> &approvalTypes();
    /// Rejects a value that is not exactly one of approvalTypes(), listing them all.
    static void validateType(const std::string &value);
    /// The operation of this run, from the group's shared options and this command's options.
    impl::batch::ApproveImpl buildImpl() const;
    void run() override;
  };

  /// `translate`: machine-translates phrases with a chosen engine.
  class TranslateSubcommand : public platform::cmdline::Command {
  public:
    TranslateSubcommand();
    /// The engines that --engine accepts, in this order.
    static const std::vector<std::string> &engines();
    /// Rejects a blank engine and one that is not exactly one of engines().
    static void validateEngine(const std::string &value);
    impl::batch::TranslateBatchImpl buildImpl() const;
    void run() override;
  };

  /// `tm`: applies the translation memory, optionally from connected projects.
  class TmSubcommand : public platform::cmdline::Command {
  public:
    TmSubcommand();
    impl::batch::TmImpl buildImpl() const;
    void run() override;
  };

  /// Rejects a blank --lang value (the option is required in effect).
  static void validateLang(const std::string &value);
};

} // namespace cli::commands
