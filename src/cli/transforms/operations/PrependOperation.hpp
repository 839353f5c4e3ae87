#pragma once

#include "cli/transforms/OperationInterface.hpp"

namespace cli::transforms::operations {

/// "prepend": The one non-empty parameter followed by the value.
class PrependOperation : public OperationInterface {
public:
  using OperationInterface::OperationInterface;
  std::string process(const std::string &value, const std::vector<std::string> &params,
                      const std::string &operationText) const override;
};

} // namespace cli::transforms::operations
