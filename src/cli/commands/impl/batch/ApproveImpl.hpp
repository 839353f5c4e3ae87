#pragma once

#include "cli/commands/impl/batch/BatchOperation.hpp"

#include <string>

namespace cli::commands::impl::batch {

/// `batch approve`: approves the waiting translations of one language on the service and reports the result.
class ApproveImpl {
public:
  /// Only stores the values; nothing is checked or sent before process().
  ApproveImpl(std::string url, std::string config, std::optional<std::string> keyFile,
              std::optional<std::string> writeKey, std::optional<std::string> readKey, std::string lang,
              std::string type, bool allVersions, bool processApproved, bool deprecated, bool hidden,
              std::string phrases, std::optional<std::string> branch);

  /// The query of the start request: type, newOnly, processApproved, deprecated, hidden.
  std::string query() const;
  /// The "X-Parlento-Phrases" value: none when `phrases` is exactly "all".
  std::optional<std::string> phrasesHeader() const;

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process() const;

  bool operator==(const ApproveImpl &) const = default;

private:
  BatchTarget target_;
  std::string type_;
  bool allVersions_;
  bool processApproved_;
  bool deprecated_;
  bool hidden_;
  std::string phrases_;
};

} // namespace cli::commands::impl::batch
