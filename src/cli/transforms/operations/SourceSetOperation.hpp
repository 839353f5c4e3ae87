#pragma once

#include "cli/transforms/OperationInterface.hpp"

#include <string>
#include <vector>

namespace cli::transforms::operations {

/// Base of the operations that pick their result from the words of the Android source-set folder in the value.
class SourceSetOperation : public OperationInterface {
public:
  using OperationInterface::OperationInterface;

protected:
  /// The lower-case camel-case words of the source-set folder in `value`: the segment after the first "/src/",
  /// else after a leading "src/" ("app/src/freeDebug/res" gives "free", "debug"). Fails the operation when
  /// `params` is empty or `value` has no such folder.
  std::vector<std::string> sourceSetWords(const std::string &value, const std::vector<std::string> &params,
                                          const std::string &operationText) const;
};

} // namespace cli::transforms::operations
