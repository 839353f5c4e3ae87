/*
 * Holds a table of Android resource qualifier rows. At construction, rows containing "<N>" are
 * compiled into regular expressions and the rest stay literal strings. isQualifier then tests one
 * folder-name piece against the rows in table order and stops at the first match. instance shares
 * one parser built over the default table.
 */
#include "cli/transforms/tools/AndroidValuesParser.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::transforms::tools {

namespace {

// Everything around "<N>" is taken literally; the rows hold only letters and digits, but quoting keeps that
// true for any row a caller passes.
std::string toPattern(std::string_view row) {
  std::string pattern;
  std::size_t start = 0;
  // Each "<N>" becomes a digit group, and the text before it is wrapped in \Q...\E. For example,
  // "sw<N>dp" gives "\Qsw\E([0-9]+)\Qdp\E".
  for (std::size_t found = row.find("<N>"); found != std::string_view::npos; found = row.find("<N>", start)) {
    if (found > start) {
      // A "\E" inside the literal text is closed, emitted as an escaped backslash plus E, and
      // reopened, so it cannot end the quoting early.
      pattern += "\\Q" + platform::unicode::replaceAll(row.substr(start, found - start), "\\E", "\\E\\\\E\\Q") + "\\E";
    }
    pattern += "([0-9]+)";
    // Skips the three characters of "<N>".
    start = found + 3;
  }
  // Text after the last "<N>" is quoted the same way; for "v<N>" nothing is left.
  if (start < row.size()) {
    pattern += "\\Q" + platform::unicode::replaceAll(row.substr(start), "\\E", "\\E\\\\E\\Q") + "\\E";
  }
  return pattern;
}

} // namespace

const std::vector<std::string> &AndroidValuesParser::defaultQualifierPatterns() {
  static const std::vector<std::string> rows{
      "values",     "mcc<N>",    "mnc<N>",      "ldrtl",      "ldltr",     "sw<N>dp",  "w<N>dp", "h<N>dp",
      "small",      "normal",    "large",       "xlarge",     "long",      "notlong",  "round",  "notround",
      "widecg",     "nowidecg",  "highdr",      "lowdr",      "port",      "land",     "car",    "desk",
      "television", "appliance", "watch",       "vrheadset",  "night",     "notnight", "ldpi",   "mdpi",
      "hdpi",       "xhdpi",     "xxhdpi",      "xxxhdpi",    "nodpi",     "tvdpi",    "anydpi", "<N>dpi",
      "notouch",    "finger",    "keysexposed", "keyshidden", "keyssoft",  "nokeys",   "qwerty", "12key",
      "navexposed", "navhidden", "nonav",       "dpad",       "trackball", "wheel",    "v<N>"};
  return rows;
}

const AndroidValuesParser &AndroidValuesParser::instance() {
  // Built on the first call only; C++ makes this function-local static initialisation thread-safe.
  static const AndroidValuesParser parser(defaultQualifierPatterns());
  return parser;
}

AndroidValuesParser::AndroidValuesParser(std::vector<std::string> qualifierPatterns)
    : qualifierPatterns_(std::move(qualifierPatterns)) {
  rows_.reserve(qualifierPatterns_.size());
  for (const std::string &row : qualifierPatterns_) {
    // Only rows with "<" go through toPattern and the regex engine; the others are compared as
    // plain strings.
    if (row.find('<') != std::string::npos) {
      rows_.push_back({row, platform::Regex(toPattern(row))});
    } else {
      rows_.push_back({row, std::nullopt});
    }
  }
}

bool AndroidValuesParser::isQualifier(std::string_view part) const {
  // The piece is lower-cased lazily, at most once per call, and only when a literal row is
  // reached.
  std::optional<std::string> lower;
  for (const Row &row : rows_) {
    if (row.pattern) {
      if (row.pattern->matches(part)) {
        return true;
      }
      continue;
    }
    if (!lower) {
      lower = platform::unicode::toLowerCase(part);
    }
    if (row.literal == *lower) {
      return true;
    }
  }
  return false;
}

} // namespace cli::transforms::tools
