/*
 * Recognises an Android values folder that has a dash-separated piece starting with "b+". It
 * splits that tag on "+" into a language and up to two further elements, checks them with
 * LocaleDefFile, and returns them in normal case with "-" plus the tag removed from the path.
 */
#include "cli/detector/detectors/AndroidBcpSpecificDetector.hpp"

#include "cli/detector/LocaleDefFile.hpp"
#include "cli/detector/detectors/PathSegments.hpp"
#include "cli/platform/Unicode.hpp"

#include <algorithm>

namespace cli::detector::detectors {

namespace unicode = platform::unicode;

std::optional<DetectResult> AndroidBcpSpecificDetector::detect(std::string_view path, bool isFile) const {
  if (isFile) {
    return std::nullopt;
  }
  const std::optional<PathSegment> folder = findValuesFolder(path);
  if (!folder) {
    return std::nullopt;
  }
  const std::vector<std::string> pieces = unicode::split(folder->text, "-");
  const auto tag =
      std::find_if(pieces.begin(), pieces.end(), [](const std::string &piece) { return piece.starts_with("b+"); });
  if (tag == pieces.end()) {
    return std::nullopt;
  }
  const std::vector<std::string> elements = unicode::split(std::string_view(*tag).substr(2), "+");
  std::string region;
  std::string script;
  // Only elements 1 and 2 are looked at. Four characters make a script and two or three make a
  // region, and a later element of the same kind wins: "b+sr+Latn" gives language "sr" and script
  // "Latn".
  for (std::size_t index = 1; index < elements.size() && index <= 2; ++index) {
    const std::size_t length = unicode::length(elements[index]);
    if (length == 4) {
      script = elements[index];
    } else if (length == 2 || length == 3) {
      region = elements[index];
    }
  }
  // An empty region or script string is passed through here, so only a non-blank one is checked.
  if (!LocaleDefFile::instance().verifyComponents(elements[0], region, script)) {
    return std::nullopt;
  }
  // replaceAll works on the whole path, so every occurrence of "-b+sr+Latn" is removed, not only
  // the one in the matched folder.
  return DetectResult{unicode::toLowerCase(elements[0]),
                      unicode::toUpperCase(region),
                      unicode::toTitleCaseWord(script),
                      unicode::replaceAll(path, "-" + *tag, ""),
                      "",
                      true};
}

} // namespace cli::detector::detectors
