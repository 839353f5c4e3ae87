#pragma once

#include "cli/transforms/OperationInterface.hpp"

namespace cli::transforms::operations {

/// "removeSuffix": The value without the parameter at its end, when it ends with it (once).
class RemoveSuffixOperation : public OperationInterface {
public:
  using OperationInterface::OperationInterface;
  std::string process(const std::string &value, const std::vector<std::string> &params,
                      const std::string &operationText) const override;
};

} // namespace cli::transforms::operations
