#include "cli/detector/LanguageDetector.hpp"

#include "cli/detector/LocaleDefFile.hpp"
#include "cli/detector/detectors/AndroidBcpSpecificDetector.hpp"
#include "cli/detector/detectors/AndroidResSpecificDetector.hpp"
#include "cli/detector/detectors/IosLprojDetector.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/transforms/tools/AndroidValuesParser.hpp"

#include <algorithm>

namespace cli::detector {

namespace unicode = platform::unicode;

namespace {

constexpr std::string_view kMessages = "LC_MESSAGES";
constexpr std::string_view kProtectedMessages = "@~LC_MESSAGES~@";

bool isSeparator(char32_t character) { return character == U'/' || character == U'\\'; }

bool isLowerAsciiLetterOrDigit(char32_t character) {
  return (character >= U'a' && character <= U'z') || (character >= U'0' && character <= U'9');
}

// The lower case of one character where it is one character too (the Kelvin sign gives "k"); a character whose
// lower case is longer ("İ" gives "i" and a combining dot) becomes a separator, so no position ever shifts.
char32_t lowerCaseInPlace(char32_t character) {
  if (character < 0x80) {
    return unicode::toLower(character);
  }
  const std::u32string lower = unicode::decode(unicode::toLowerCase(unicode::encode(character)));
  return lower.size() == 1 ? lower.front() : U'-';
}

// Tokens hold only ASCII letters and digits, so they convert one to one.
std::string toAscii(const std::u32string &token) { return std::string(token.begin(), token.end()); }

// Reads never go past either end: a position outside the text holds no separator.
bool separatorAt(const std::u32string &text, long position) {
  return position >= 0 && static_cast<std::size_t>(position) < text.size() &&
         isSeparator(text[static_cast<std::size_t>(position)]);
}

long lastDot(const std::u32string &text) {
  const std::size_t found = text.rfind(U'.');
  return found == std::u32string::npos ? -1 : static_cast<long>(found);
}

// The characters [0, start) and [end, n) of `text`, with `middle` between them; positions are clamped.
std::u32string remainder(const std::u32string &text, long start, std::u32string_view middle, long end) {
  const auto size = static_cast<long>(text.size());
  const long head = std::clamp(start, 0L, size);
  const long tail = std::clamp(end, head, size);
  std::u32string result = text.substr(0, static_cast<std::size_t>(head));
  result += middle;
  result += text.substr(static_cast<std::size_t>(tail));
  return result;
}

std::u32string cutFileName(const std::u32string &text, long start, long end) {
  // Keep the dot before the extension.
  if (end - 1 == lastDot(text)) {
    end -= 1;
  }
  std::u32string result = remainder(text, start, U"", end);
  if (lastDot(result) == 0) {
    result = U"file" + result;
  }
  return result;
}

std::u32string cutPath(const std::u32string &text, long start, long end) {
  const auto size = static_cast<long>(text.size());
  if (separatorAt(text, end - 1)) {
    end -= 1;
  }
  if (separatorAt(text, start)) {
    start += 1;
    if (end < size) {
      end += 1;
    }
  }
  if (separatorAt(text, end - 1)) {
    end -= 1;
  }
  const bool before = start > 0 && separatorAt(text, start - 1);
  const bool after = end < size && separatorAt(text, end);
  return remainder(text, start, before && after ? U"folder" : U"", end);
}

} // namespace

const LanguageDetector &LanguageDetector::instance() {
  static const LanguageDetector detector;
  return detector;
}

LanguageDetector::LanguageDetector() {
  const std::vector<std::string> &table = transforms::tools::AndroidValuesParser::defaultQualifierPatterns();
  detectors_.push_back(std::make_unique<detectors::AndroidBcpSpecificDetector>());
  // Every qualifier row but the leading "values".
  detectors_.push_back(std::make_unique<detectors::AndroidResSpecificDetector>(
      std::vector<std::string>(table.begin() + 1, table.end())));
  detectors_.push_back(std::make_unique<detectors::IosLprojDetector>());
}

std::optional<DetectResult> LanguageDetector::detectLanguage(std::string_view input, bool isFile) const {
  for (const auto &detector : detectors_) {
    if (std::optional<DetectResult> found = detector->detect(input, isFile)) {
      return found;
    }
  }

  std::string_view trimmed = input;
  if (!isFile) {
    while (!trimmed.empty() && (trimmed.front() == '/' || trimmed.front() == '\\')) {
      trimmed.remove_prefix(1);
    }
    while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) {
      trimmed.remove_suffix(1);
    }
  }
  // "LC_MESSAGES" would otherwise read as the region "lc" after a language; the marks around it close the chain.
  const std::u32string text = unicode::decode(unicode::replaceAll(trimmed, kMessages, kProtectedMessages));

  // The scan text has exactly one character for each character of the text it is built from, so that every
  // position found in it is a position in the protected text (a full lower-case mapping could change lengths).
  std::u32string scan = text;
  if (isFile) {
    const long dot = lastDot(text);
    if (dot >= 0) {
      scan.resize(static_cast<std::size_t>(dot));
    }
  }
  for (char32_t &character : scan) {
    const char32_t lower = lowerCaseInPlace(character);
    character = isLowerAsciiLetterOrDigit(lower) ? lower : U'-';
  }

  const LocaleDefFile &locales = LocaleDefFile::instance();
  const std::unordered_set<std::string> &languages = isFile ? locales.languages() : locales.twoLetterLanguages();
  ScanState state;
  long tokenStart = 0;
  long position = 0;
  for (std::size_t index = 0; index <= scan.size(); ++index) {
    if (index == scan.size() || scan[index] == U'-') {
      processInput(state,
                   scan.substr(static_cast<std::size_t>(tokenStart), index - static_cast<std::size_t>(tokenStart)),
                   position, languages);
      tokenStart = static_cast<long>(index) + 1;
      position = static_cast<long>(index);
    }
  }
  if (state.language.empty()) {
    return std::nullopt;
  }

  const long start = state.languagePosition;
  long end = start + static_cast<long>(state.language.size()) + 1;
  if (state.regionPosition != -1) {
    end += static_cast<long>(state.region.size()) + 1;
  }
  if (state.scriptPosition != -1) {
    end += static_cast<long>(state.script.size()) + 1;
  }
  const std::u32string cut = isFile ? cutFileName(text, start, end) : cutPath(text, start, end);
  const std::string rest = unicode::replaceAll(unicode::encode(cut), kProtectedMessages, kMessages);

  DetectResult result;
  result.language = unicode::toLowerCase(toAscii(state.language));
  result.region = unicode::toUpperCase(toAscii(state.region));
  result.script = unicode::toTitleCaseWord(toAscii(state.script));
  (isFile ? result.file : result.path) = rest;
  result.authoritative = false;
  return result;
}

void LanguageDetector::processInput(ScanState &state, const std::u32string &token, long position,
                                    const std::unordered_set<std::string> &languages) {
  const LocaleDefFile &locales = LocaleDefFile::instance();
  const std::string code = toAscii(token);
  if (locales.regions().contains(code) && !state.language.empty() && state.chainOpen) {
    state.region = token;
    state.regionPosition = position;
  } else if (locales.scripts().contains(code) && !state.language.empty() && state.chainOpen) {
    state.script = token;
    state.scriptPosition = position;
  } else if (languages.contains(code)) {
    if (state.language.empty() || (state.region.empty() && state.script.empty())) {
      state.language = token;
      state.languagePosition = position;
      state.chainOpen = true;
    }
  } else {
    state.chainOpen = false;
  }
}

} // namespace cli::detector
