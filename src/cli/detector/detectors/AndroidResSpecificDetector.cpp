#include "cli/detector/detectors/AndroidResSpecificDetector.hpp"

#include "cli/detector/LocaleDefFile.hpp"
#include "cli/detector/detectors/PathSegments.hpp"
#include "cli/platform/Unicode.hpp"

#include <algorithm>

namespace cli::detector::detectors {

namespace unicode = platform::unicode;

AndroidResSpecificDetector::AndroidResSpecificDetector(std::vector<std::string> qualifierPatterns)
    : qualifiers_(std::move(qualifierPatterns)) {}

std::optional<DetectResult> AndroidResSpecificDetector::detect(std::string_view path, bool isFile) const {
  if (isFile) {
    return std::nullopt;
  }
  const std::optional<PathSegment> folder = findValuesFolder(path);
  if (!folder) {
    return std::nullopt;
  }
  std::vector<std::string> pieces = unicode::split(folder->text, "-");
  while (!pieces.empty() && pieces.back().empty()) {
    pieces.pop_back();
  }
  std::optional<std::string> language;
  std::optional<std::string> region;
  for (const std::string &piece : pieces) {
    if (qualifiers_.isQualifier(piece)) {
      continue;
    }
    const std::size_t length = unicode::length(piece);
    if ((length == 2 || length == 3) && !language) {
      language = unicode::toLowerCase(piece);
    } else if ((length == 3 || length == 4) && language && unicode::toLowerCase(piece).starts_with("r")) {
      // The "r" is one byte, so the rest of the piece starts at byte 1.
      region = unicode::toUpperCase(std::string_view(piece).substr(1));
    }
  }
  if (!language) {
    return std::nullopt;
  }
  // Only the matched folder loses its qualifiers: the same text elsewhere in the path ("my-entries") belongs
  // to other folders, and removing it there would give each language of one file a different path.
  std::string neutral = unicode::replaceAll(folder->text, "-" + *language, "");
  if (region) {
    neutral = unicode::replaceAll(neutral, "-r" + *region, "");
  }
  if (!LocaleDefFile::instance().verifyComponents(*language, region, std::nullopt)) {
    return std::nullopt;
  }
  std::string rebuilt(path.substr(0, folder->offset));
  rebuilt += neutral;
  rebuilt += path.substr(folder->offset + folder->text.size());
  return DetectResult{*language, region.value_or(""), "", rebuilt, "", true};
}

} // namespace cli::detector::detectors
