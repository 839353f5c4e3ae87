#pragma once

#include "cli/transforms/OperationInterface.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace cli::transforms {

/// The registry of the 22 transformation operations, built once on first use and never changed.
class OperationsManager {
public:
  /// The shared registry.
  static const OperationsManager &instance();

  /// One instance of each operation, in the order in which names are tried.
  const std::vector<std::unique_ptr<OperationInterface>> &operations() const noexcept { return operations_; }
  /// The first operation whose name in lower case equals `lowerCaseName`; null when none does.
  const OperationInterface *find(std::string_view lowerCaseName) const;

private:
  OperationsManager();

  std::vector<std::unique_ptr<OperationInterface>> operations_;
  std::vector<std::string> lowerCaseNames_;
};

} // namespace cli::transforms
