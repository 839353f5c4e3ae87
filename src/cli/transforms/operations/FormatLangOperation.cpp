/*
 * Normalises the value's separators to "-", parses it as a canonical language code, splits that
 * code into language, script and region, and passes them with the four configured templates to
 * convertLang. The operation fails when it does not get exactly four parameters or the value does
 * not parse.
 */
#include "cli/transforms/operations/FormatLangOperation.hpp"

#include "cli/platform/Unicode.hpp"
#include "cli/tools/Languages.hpp"
#include "cli/transforms/tools/SuffixLangParser.hpp"

#include <optional>

namespace cli::transforms::operations {

std::string FormatLangOperation::process(const std::string &value, const std::vector<std::string> &params,
                                         const std::string &operationText) const {
  if (params.size() != 4) {
    fail(operationText, "The operation expects 4 parameters: ll, ll-rr, ll-scrp, ll-scrp-rr");
  }
  namespace unicode = platform::unicode;
  // "+" and "_" become "-" first, so "en_US" and "en+US" parse like "en-US".
  const std::string unified = unicode::replaceAll(unicode::replaceAll(value, "+", "-"), "_", "-");
  const std::optional<std::string> code = tools::SuffixLangParser::instance().parseGenericLanguage(unified);
  if (!code) {
    fail(operationText, "The input string cannot be parsed to a valid language.");
  }
  const std::vector<std::string> pieces = unicode::split(*code, "-");
  std::string region;
  std::string script;
  // At most two pieces follow the language, and a 4-character piece is taken as the script, any
  // other as the region: "zh-Hant-TW" gives script "Hant" and region "TW".
  for (std::size_t index = 1; index < pieces.size() && index <= 2; ++index) {
    (unicode::length(pieces[index]) == 4 ? script : region) = pieces[index];
  }
  return cli::tools::convertLang(pieces[0], region, script, params[0], params[1], params[2], params[3]);
}

} // namespace cli::transforms::operations
