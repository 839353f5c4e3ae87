#pragma once

#include "cli/transforms/OperationInterface.hpp"

namespace cli::transforms::operations {

/// "capitalizeWords": Every space-separated word capitalised; with the parameter "false" the first word is left alone.
class CapitalizeWordsOperation : public OperationInterface {
public:
  using OperationInterface::OperationInterface;
  std::string process(const std::string &value, const std::vector<std::string> &params,
                      const std::string &operationText) const override;
};

} // namespace cli::transforms::operations
