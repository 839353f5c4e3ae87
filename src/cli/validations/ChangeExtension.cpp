/*
 * Finds the last "/" or "\" and the last "."; that dot counts only when it lies after the
 * separator. The result is the stem, then ".", then the extension, so "a/b.txt" with "json" gives
 * "a/b.json".
 */
#include "cli/validations/ChangeExtension.hpp"

namespace cli::validations {

std::string changeExtension(std::string_view target, std::string_view extension) {
  const std::string_view::size_type segmentStart = target.find_last_of("/\\");
  const std::string_view::size_type dot = target.rfind('.');
  const bool dotInLastSegment =
      dot != std::string_view::npos && (segmentStart == std::string_view::npos || dot > segmentStart);
  std::string result(dotInLastSegment ? target.substr(0, dot) : target);
  result += '.';
  result += extension;
  return result;
}

} // namespace cli::validations
