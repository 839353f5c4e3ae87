/*
 * Capitalises each space-separated piece of the value. An optional true/false parameter decides
 * whether the first piece is included.
 */
#include "cli/transforms/operations/CapitalizeWordsOperation.hpp"

#include "cli/platform/Unicode.hpp"

#include <string_view>

namespace cli::transforms::operations {

std::string CapitalizeWordsOperation::process(const std::string &value, const std::vector<std::string> &params,
                                              const std::string &operationText) const {
  if (params.size() > 1) {
    fail(operationText, reasons::kOneOrNone);
  }
  bool firstWord = true;
  if (params.size() == 1) {
    // Surrounding spaces are ignored, so " false" is accepted, but the comparison is
    // case-sensitive and "False" fails.
    const std::string_view flag = platform::unicode::trim(params[0]);
    if (flag != "true" && flag != "false") {
      fail(operationText, reasons::kBool);
    }
    firstWord = flag == "true";
  }
  // Splitting at single spaces keeps runs of spaces and spaces at either end where they were.
  const std::vector<std::string> pieces = platform::unicode::split(value, " ");
  std::string result;
  for (std::size_t index = 0; index < pieces.size(); ++index) {
    if (index > 0) {
      result.push_back(' ');
    }
    // With "false", "foo bar" becomes "foo Bar"; without a parameter or with "true" it becomes
    // "Foo Bar".
    result += index == 0 && !firstWord ? pieces[index] : platform::unicode::capitalize(pieces[index]);
  }
  return result;
}

} // namespace cli::transforms::operations
