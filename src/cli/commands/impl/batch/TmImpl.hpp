#pragma once

#include "cli/commands/impl/batch/BatchOperation.hpp"

#include <string>

namespace cli::commands::impl::batch {

/// `batch tm`: fills the translations of one language from the translation memory on the service and reports
/// the result.
class TmImpl {
public:
  /// Only stores the values; nothing is checked or sent before process().
  TmImpl(std::string url, std::string config, std::optional<std::string> keyFile,
         std::optional<std::string> writeKey, std::optional<std::string> readKey, std::string lang, bool approve,
         std::string sourceProjects, bool allSources, bool externalOnly, bool waitingForReview, bool deprecated,
         bool hidden, std::string phrases, std::optional<std::string> branch);

  /// The query of the start request.
  std::string query() const;

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process() const;

  bool operator==(const TmImpl &) const = default;

private:
  BatchTarget target_;
  bool approve_;
  std::string sourceProjects_;
  bool allSources_;
  bool externalOnly_;
  bool waitingForReview_;
  bool deprecated_;
  bool hidden_;
  std::string phrases_;
};

} // namespace cli::commands::impl::batch
