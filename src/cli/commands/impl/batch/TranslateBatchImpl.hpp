#pragma once

#include "cli/commands/impl/batch/BatchOperation.hpp"

#include <string>

namespace cli::commands::impl::batch {

/// `batch translate`: machine-translates the phrases of one language with a chosen engine on the service and
/// reports the result.
class TranslateBatchImpl {
public:
  /// Only stores the values; nothing is checked or sent before process().
  TranslateBatchImpl(std::string url, std::string config, std::optional<std::string> keyFile,
                     std::optional<std::string> writeKey, std::optional<std::string> readKey, std::string lang,
                     std::string engine, bool approve, bool sourceChanged, bool waitingForReview,
                     std::string sourceLang, bool deprecated, bool hidden, std::string phrases,
                     std::optional<std::string> branch);

  /// The query of the start request; `sourceLangId` is the decimal id of the source language ("" when
  /// `sourceLang` is blank).
  std::string query(const std::string &sourceLangId) const;

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process() const;

  bool operator==(const TranslateBatchImpl &) const = default;

private:
  BatchTarget target_;
  std::string engine_;
  bool approve_;
  bool sourceChanged_;
  bool waitingForReview_;
  std::string sourceLang_;
  bool deprecated_;
  bool hidden_;
  std::string phrases_;
};

} // namespace cli::commands::impl::batch
