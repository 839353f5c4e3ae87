/*
 * Detects a language code from a file path by one of two methods, chosen by the parameter. The
 * android method finds the first "values" or "values-*" folder segment and reads its
 * dash-separated pieces, skipping those the Android qualifier parser recognises. The suffix method
 * drops the directories and the last extension and hands the rest to the suffix parser. An unknown
 * method fails with the list of accepted names.
 */
#include "cli/transforms/operations/DetectLangOperation.hpp"

#include "cli/platform/Unicode.hpp"
#include "cli/transforms/tools/AndroidValuesParser.hpp"
#include "cli/transforms/tools/SuffixLangParser.hpp"

#include <algorithm>

namespace cli::transforms::operations {

namespace unicode = platform::unicode;

namespace {

std::string detectAndroid(std::string_view value) {
  const std::vector<std::string> segments = unicode::split(value, "/");
  const auto folder = std::find_if(segments.begin(), segments.end(), [](const std::string &segment) {
    return segment == "values" || segment.starts_with("values-");
  });
  if (folder == segments.end()) {
    return "unknown";
  }
  // A plain values folder carries no language of its own, so it is reported as inherited rather
  // than as a code.
  if (*folder == "values") {
    return "inherited";
  }
  std::vector<std::string> pieces = unicode::split(*folder, "-");
  while (!pieces.empty() && pieces.back().empty()) {
    pieces.pop_back();
  }
  const tools::AndroidValuesParser &parser = tools::AndroidValuesParser::instance();
  std::string language;
  std::string region;
  for (const std::string &piece : pieces) {
    if (parser.isQualifier(piece)) {
      continue;
    }
    // A "b+" tag carries the whole code in its own letter case.
    if (unicode::toLowerCase(piece).starts_with("b+")) {
      return unicode::replaceAll(std::string_view(piece).substr(2), "+", "-");
    }
    const std::size_t length = unicode::length(piece);
    // The first 2- or 3-character piece becomes the language, and a later 3- or 4-character piece
    // starting with r becomes the region. If neither piece is a recognised qualifier,
    // "values-en-rUS" gives "en-US".
    if ((length == 2 || length == 3) && language.empty()) {
      language = unicode::toLowerCase(piece);
    } else if ((length == 3 || length == 4) && (piece.front() == 'r' || piece.front() == 'R') && !language.empty()) {
      region = unicode::toUpperCase(std::string_view(piece).substr(1));
    }
  }
  if (language.empty()) {
    return "inherited";
  }
  return region.empty() ? language : language + "-" + region;
}

std::string detectSuffix(std::string_view value) {
  // Takes what follows the last slash, or the whole value when there is none, then removes only
  // the last extension, so "res/strings_de.xml" passes "strings_de".
  std::string_view name = value.substr(value.rfind('/') == std::string_view::npos ? 0 : value.rfind('/') + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
    name = name.substr(0, dot);
  }
  return tools::SuffixLangParser::instance().extractLangFromFileName(name);
}

} // namespace

std::string DetectLangOperation::process(const std::string &value, const std::vector<std::string> &params,
                                         const std::string &operationText) const {
  if (params.size() != 1) {
    fail(operationText, reasons::kExactlyOne);
  }
  const std::string method = unicode::toLowerCase(params[0]);
  if (std::find(methods_.begin(), methods_.end(), method) == methods_.end()) {
    std::string known;
    for (const std::string &name : methods_) {
      known += (known.empty() ? "" : ", ") + name;
    }
    fail(operationText, "Unknown detection method. Must be one of: " + known);
  }
  return method == "android" ? detectAndroid(value) : detectSuffix(value);
}

} // namespace cli::transforms::operations
