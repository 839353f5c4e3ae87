/*
 * Finds the source-set folder in a path and splits it into camel-case words, returning nullopt
 * instead of failing when the path has none.
 */
#include "cli/transforms/operations/SourceSetFolder.hpp"

#include "cli/transforms/tools/CamelFolderParser.hpp"

namespace cli::transforms::operations {

std::optional<std::vector<std::string>> sourceSetWords(std::string_view path) {
  std::optional<std::string_view> rest;
  if (path.starts_with("src/")) {
    rest = path.substr(4);
  }
  // A "/src/" anywhere wins over a leading "src/".
  if (const std::size_t found = path.find("/src/"); found != std::string_view::npos) {
    rest = path.substr(found + 5);
  }
  if (!rest) {
    return std::nullopt;
  }
  // The folder ends at the next "/"; with none, find gives npos and the whole rest is kept.
  const std::string_view folder = rest->substr(0, rest->find('/'));
  return tools::CamelFolderParser::instance().parse(folder);
}

} // namespace cli::transforms::operations
