#pragma once

#include "cli/transforms/operations/SourceSetOperation.hpp"

namespace cli::transforms::operations {

/// "androidBuildType": The first candidate build type (a parameter) that is a word of the Android source-set folder in
/// the value; the empty string when none is.
class AndroidBuildTypeOperation : public SourceSetOperation {
public:
  using SourceSetOperation::SourceSetOperation;
  std::string process(const std::string &value, const std::vector<std::string> &params,
                      const std::string &operationText) const override;
};

} // namespace cli::transforms::operations
