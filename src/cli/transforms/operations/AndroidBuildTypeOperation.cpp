/*
 * Picks the build type of an Android source-set path. The result is the first parameter, in
 * parameter order, that appears among the words the shared source-set helper extracts from the
 * value.
 */
#include "cli/transforms/operations/AndroidBuildTypeOperation.hpp"

#include <algorithm>

namespace cli::transforms::operations {

std::string AndroidBuildTypeOperation::process(const std::string &value, const std::vector<std::string> &params,
                                               const std::string &operationText) const {
  const std::vector<std::string> words = sourceSetWords(value, params, operationText);
  for (const std::string &candidate : params) {
    if (std::find(words.begin(), words.end(), candidate) != words.end()) {
      return candidate;
    }
  }
  return {};
}

} // namespace cli::transforms::operations
