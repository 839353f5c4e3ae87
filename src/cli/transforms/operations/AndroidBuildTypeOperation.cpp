#include "cli/transforms/operations/AndroidBuildTypeOperation.hpp"

#include "cli/transforms/operations/SourceSetFolder.hpp"

#include <algorithm>
#include <optional>

namespace cli::transforms::operations {

std::string AndroidBuildTypeOperation::process(const std::string &value, const std::vector<std::string> &params,
                                               const std::string &operationText) const {
  if (params.empty()) {
    fail(operationText, reasons::kAtLeastOne);
  }
  const std::optional<std::vector<std::string>> folderWords = sourceSetWords(value);
  if (!folderWords) {
    fail(operationText, reasons::kNoSourceSet);
  }
  const std::vector<std::string> &words = *folderWords;
  for (const std::string &candidate : params) {
    if (std::find(words.begin(), words.end(), candidate) != words.end()) {
      return candidate;
    }
  }
  return {};
}

} // namespace cli::transforms::operations
