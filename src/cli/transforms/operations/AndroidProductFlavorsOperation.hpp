#pragma once

#include "cli/transforms/operations/SourceSetOperation.hpp"

namespace cli::transforms::operations {

/// "androidProductFlavors": For each flavour dimension (a parameter of space-separated candidates) whose candidate is a
/// word of the Android source-set folder in the value: "<index>:<candidate>", joined with spaces ("0:free 1:staging").
class AndroidProductFlavorsOperation : public SourceSetOperation {
public:
  using SourceSetOperation::SourceSetOperation;
  std::string process(const std::string &value, const std::vector<std::string> &params,
                      const std::string &operationText) const override;
};

} // namespace cli::transforms::operations
