/*
 * Reports, for each parameter treated as a flavour dimension, the first of its space-separated
 * candidates found among the source-set words, tagged with the parameter's index.
 */
#include "cli/transforms/operations/AndroidProductFlavorsOperation.hpp"

#include "cli/platform/Unicode.hpp"

#include <algorithm>

namespace cli::transforms::operations {

std::string AndroidProductFlavorsOperation::process(const std::string &value, const std::vector<std::string> &params,
                                                    const std::string &operationText) const {
  const std::vector<std::string> words = sourceSetWords(value, params, operationText);
  std::string result;
  for (std::size_t index = 0; index < params.size(); ++index) {
    for (const std::string &candidate : platform::unicode::split(params[index], " ")) {
      if (std::find(words.begin(), words.end(), candidate) != words.end()) {
        result += std::to_string(index) + ":" + candidate + " ";
        // Only one candidate per dimension is kept, and indexes follow parameter positions: no
        // match in dimension 0 and "paid" in dimension 1 gives "1:paid" once the trailing space is
        // trimmed.
        break;
      }
    }
  }
  return std::string(platform::unicode::trim(result));
}

} // namespace cli::transforms::operations
