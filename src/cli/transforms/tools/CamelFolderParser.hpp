#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli::transforms::tools {

/// Splits a camel-case folder name, such as an Android source set ("freeStagingDebug"), into lower-case words.
class CamelFolderParser {
public:
  /// The shared parser.
  static const CamelFolderParser &instance();

  /// The words of `folder` without its leading and trailing "/": a new word starts before every character
  /// that upper-casing leaves unchanged (capitals, digits, punctuation); "" and "/" give one empty word.
  std::vector<std::string> parse(std::string_view folder) const;
};

} // namespace cli::transforms::tools
