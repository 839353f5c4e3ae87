#pragma once

#include "cli/transforms/OperationInterface.hpp"

namespace cli::transforms::operations {

/// "replace": The value with every occurrence of the first parameter replaced by the second, literally.
class ReplaceOperation : public OperationInterface {
public:
  using OperationInterface::OperationInterface;
  std::string process(const std::string &value, const std::vector<std::string> &params,
                      const std::string &operationText) const override;
};

} // namespace cli::transforms::operations
