#pragma once

#include "cli/transforms/OperationInterface.hpp"

namespace cli::transforms::operations {

/// "removePrefix": The value without the parameter at its start, when it starts with it (once).
class RemovePrefixOperation : public OperationInterface {
public:
  using OperationInterface::OperationInterface;
  std::string process(const std::string &value, const std::vector<std::string> &params,
                      const std::string &operationText) const override;
};

} // namespace cli::transforms::operations
