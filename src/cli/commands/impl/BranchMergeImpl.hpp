#pragma once

#include "cli/commands/impl/branch/BranchAccess.hpp"
#include "cli/models/MergeAnalysis.hpp"
#include "cli/models/MergeBranches.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace cli::commands::impl {

/// One run of `branch analyze`, `conflicts`, `failures` or `merge`: posts the merge request under
/// "/v2/branches/<operation>" and prints the report. The analysis, conflict and failure reports set the exit
/// code 127 when they find what the user asked them to fail on.
class BranchMergeImpl {
public:
  /// The exit code of a report that found conflicts or failures to fail on.
  static constexpr int kReportFailedExitCode = 127;

  BranchMergeImpl(std::string url, std::string config, std::optional<std::string> keyFile,
                  std::optional<std::string> writeKey, std::optional<std::string> readKey, std::string operation,
                  models::MergeBranches request, bool failOnConflicts, bool failOnFailures, bool async);

  /// Runs the whole operation. Every failure is handed to ExceptionProcessor; nothing is thrown.
  void process() const;

  /// True for the operations that need the read key ("analysis", "conflicts"); the others need the write key.
  static bool usesReadKey(std::string_view operation);

  /// The statistics report of an analysis.
  static void printAnalysis(const models::MergeAnalysis &analysis);
  /// The list of conflicting translations; `analysis` holds at least one.
  static void printConflicts(const models::MergeAnalysis &analysis);
  /// The list of failed translations; `analysis` holds at least one.
  static void printFailures(const models::MergeAnalysis &analysis);
  /// A conflicting value for printing: "{empty}" for the no-value marker, else the highlight markers turned
  /// into colours, trimmed. The value's own tabs and line feeds are left for the line it enters as outside text
  /// (the colour codes hold neither).
  static std::string formatValue(const std::string &value);

  const branch::BranchAccess &access() const noexcept { return access_; }
  const std::string &operation() const noexcept { return operation_; }
  const models::MergeBranches &request() const noexcept { return request_; }
  bool failOnConflicts() const noexcept { return failOnConflicts_; }
  bool failOnFailures() const noexcept { return failOnFailures_; }
  bool async() const noexcept { return async_; }

  bool operator==(const BranchMergeImpl &) const = default;

private:
  branch::BranchAccess access_;
  std::string operation_;
  models::MergeBranches request_;
  bool failOnConflicts_;
  bool failOnFailures_;
  bool async_;
};

} // namespace cli::commands::impl
