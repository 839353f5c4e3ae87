/*
 * Finds the first path segment that ends in ".lproj" once the path is lower-cased and reads the
 * name before the suffix as a locale code. It rebuilds the original path with every such segment
 * renamed to "Base" plus its own suffix, and it returns the code's parts only when LocaleDefFile
 * accepts them.
 */
#include "cli/detector/detectors/IosLprojDetector.hpp"

#include "cli/detector/LocaleDefFile.hpp"
#include "cli/detector/detectors/PathSegments.hpp"
#include "cli/platform/Unicode.hpp"

#include <algorithm>

namespace cli::detector::detectors {

namespace unicode = platform::unicode;

namespace {

constexpr std::string_view kSuffix = ".lproj";

bool isLowerAsciiLetterOrDigit(char32_t character) {
  return (character >= U'a' && character <= U'z') || (character >= U'0' && character <= U'9');
}

} // namespace

std::optional<DetectResult> IosLprojDetector::detect(std::string_view path, bool isFile) const {
  if (isFile) {
    return std::nullopt;
  }
  // The search works on a lower-cased copy so that ".LPROJ" and "ZH-Hans" match too. The rebuilt
  // path below comes from the original path, so the case of the other segments is kept.
  const std::string lower = unicode::toLowerCase(path);
  const std::vector<PathSegment> lowerSegments = splitPathSegments(lower);
  const auto folder = std::find_if(lowerSegments.begin(), lowerSegments.end(),
                                   [](const PathSegment &segment) { return segment.text.ends_with(kSuffix); });
  if (folder == lowerSegments.end()) {
    return std::nullopt;
  }
  // find locates the first ".lproj" in the segment, so "zh-hans.lproj" gives the name "zh-hans".
  std::u32string name = unicode::decode(folder->text.substr(0, folder->text.find(kSuffix)));
  // Every character outside a-z and 0-9 becomes "-", so "zh_hans" splits the same way as
  // "zh-hans". Because the name is already lower-case, the pieces are plain ASCII.
  std::replace_if(
      name.begin(), name.end(), [](char32_t c) { return !isLowerAsciiLetterOrDigit(c); }, U'-');
  const std::vector<std::string> pieces = unicode::split(unicode::encode(name), "-");

  std::string rebuilt;
  bool first = true;
  // The path is split on both separators and always joined with "/", so a "\" in the input comes
  // out as "/".
  for (const PathSegment &segment : splitPathSegments(path)) {
    if (!first) {
      rebuilt += "/";
    }
    first = false;
    if (unicode::toLowerCase(segment.text).ends_with(kSuffix)) {
      const std::u32string characters = unicode::decode(segment.text);
      // Keeps the last six code points, which is the suffix in its original case: "zh-Hans.LPROJ"
      // becomes "Base.LPROJ".
      const std::size_t keep = std::min<std::size_t>(characters.size(), kSuffix.size());
      rebuilt += "Base" + unicode::encode(std::u32string_view(characters).substr(characters.size() - keep));
    } else {
      rebuilt += segment.text;
    }
  }

  std::string region;
  std::string script;
  // Elements 1 and 2 are read as in the Android "b+" detector: four characters make a script, two
  // or three make a region, and a later one replaces an earlier one.
  for (std::size_t index = 1; index < pieces.size() && index <= 2; ++index) {
    const std::size_t length = pieces[index].size(); // ASCII only after the replacement above
    if (length == 4) {
      script = pieces[index];
    } else if (length == 2 || length == 3) {
      region = pieces[index];
    }
  }
  if (!LocaleDefFile::instance().verifyComponents(pieces[0], region, script)) {
    return std::nullopt;
  }
  // pieces[0] is already lower-case, so only the region and script are recased, for example "hans"
  // to "Hans".
  return DetectResult{pieces[0], unicode::toUpperCase(region), unicode::toTitleCaseWord(script), rebuilt, "", true};
}

} // namespace cli::detector::detectors
