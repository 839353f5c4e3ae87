/*
 * Shared by the source-set operations: checks that a parameter is given, locates the folder after
 * the first "/src/" or a leading "src/", and splits it with the camel-case parser. Both failures
 * go through fail with their own reasons.
 */
#include "cli/transforms/operations/SourceSetOperation.hpp"

#include "cli/transforms/tools/CamelFolderParser.hpp"

#include <optional>
#include <string_view>

namespace cli::transforms::operations {

std::vector<std::string> SourceSetOperation::sourceSetWords(const std::string &value,
                                                            const std::vector<std::string> &params,
                                                            const std::string &operationText) const {
  if (params.empty()) {
    fail(operationText, reasons::kAtLeastOne);
  }
  const std::string_view path = value;
  std::optional<std::string_view> rest;
  if (path.starts_with("src/")) {
    rest = path.substr(4);
  }
  // A "/src/" anywhere wins over a leading "src/".
  if (const std::size_t found = path.find("/src/"); found != std::string_view::npos) {
    rest = path.substr(found + 5);
  }
  if (!rest) {
    fail(operationText, reasons::kNoSourceSet);
  }
  // For "app/src/freeDebug" there is no further "/", so find gives npos and substr keeps the whole
  // "freeDebug".
  const std::string_view folder = rest->substr(0, rest->find('/'));
  // "freeDebug" comes back as "free", "debug"; callers pick their result from these words and
  // their params.
  return tools::CamelFolderParser::instance().parse(folder);
}

} // namespace cli::transforms::operations
