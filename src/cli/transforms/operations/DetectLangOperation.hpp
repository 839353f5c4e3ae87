#pragma once

#include "cli/transforms/OperationInterface.hpp"

namespace cli::transforms::operations {

/// "detectLang": the language code in an Android values folder of the value (method "android") or at the end
/// of its file name (method "suffix"); "inherited" for a values folder without a language, "unknown" when
/// nothing is found. Never fails on the value itself.
class DetectLangOperation : public OperationInterface {
public:
  DetectLangOperation(std::string opName, std::vector<std::string> methods)
      : OperationInterface(std::move(opName)), methods_(std::move(methods)) {}

  /// The detection methods, "android" and "suffix".
  const std::vector<std::string> &methods() const noexcept { return methods_; }

  std::string process(const std::string &value, const std::vector<std::string> &params,
                      const std::string &operationText) const override;

private:
  std::vector<std::string> methods_;
};

} // namespace cli::transforms::operations
