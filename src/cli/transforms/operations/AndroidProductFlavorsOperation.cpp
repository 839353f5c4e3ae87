#include "cli/transforms/operations/AndroidProductFlavorsOperation.hpp"

#include "cli/platform/Unicode.hpp"
#include "cli/transforms/operations/SourceSetFolder.hpp"

#include <algorithm>
#include <optional>

namespace cli::transforms::operations {

std::string AndroidProductFlavorsOperation::process(const std::string &value, const std::vector<std::string> &params,
                                                    const std::string &operationText) const {
  if (params.empty()) {
    fail(operationText, reasons::kAtLeastOne);
  }
  const std::optional<std::vector<std::string>> folderWords = sourceSetWords(value);
  if (!folderWords) {
    fail(operationText, reasons::kNoSourceSet);
  }
  const std::vector<std::string> &words = *folderWords;
  std::string result;
  for (std::size_t index = 0; index < params.size(); ++index) {
    for (const std::string &candidate : platform::unicode::split(params[index], " ")) {
      if (std::find(words.begin(), words.end(), candidate) != words.end()) {
        result += std::to_string(index) + ":" + candidate + " ";
        break;
      }
    }
  }
  return std::string(platform::unicode::trim(result));
}

} // namespace cli::transforms::operations
