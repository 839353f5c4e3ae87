#pragma once

#include "cli/models/DownloadFile.hpp"
#include "cli/models/DownloadResponse.hpp"
#include "cli/models/MetadataFile.hpp"
#include "cli/models/MetadataLang.hpp"
#include "cli/tools/records/OrderedMap.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace cli::tools {

/// The language aliases of the download section: a project language code to the code it is published as.
using LanguageAliases = records::OrderedMap<std::string>;
/// The language expansions of the download section: a project language code to further codes that share its
/// content.
using LanguageExpansions = records::OrderedMap<std::vector<std::string>>;

/// One language of the metadata: the reply's files of one language id (never empty, reply order; they point
/// into the list given to generateLanguages) and the language's record.
struct MetadataLanguageEntry {
  std::vector<const models::DownloadFile *> files;
  models::MetadataLang lang;
};

/// Builds the language metadata of a download: the language list and the JSON, JavaScript and TypeScript
/// documents. Stateless.
class MetadataGenerator {
public:
  /// The languages of `files`: one entry per language id (under its alias when it has one), then one per
  /// expansion, sorted by language, region and script. Throws std::invalid_argument "Invalid language code
  /// `<code>`." for an alias value or expansion code that cannot be decoded.
  static std::vector<MetadataLanguageEntry> generateLanguages(const std::vector<models::DownloadFile> &files,
                                                              const LanguageAliases &aliases,
                                                              const LanguageExpansions &expansions);

  /// The JSON metadata document of `response`; the project address is the web application's address for
  /// `endpoint` followed by the project's path. Throws as generateLanguages.
  static models::MetadataFile generateMetadataFile(std::string_view endpoint, const models::DownloadResponse &response,
                                                   const LanguageAliases &aliases,
                                                   const LanguageExpansions &expansions);

  /// The text of the JavaScript module, or with `typed` the TypeScript body that follows typeScriptHeader. A
  /// plural rule that isPlainPluralExpression refuses is written as undefined. Throws as generateLanguages.
  static std::string generateJsTsBodyV1(std::string_view endpoint, const models::DownloadResponse &response, bool typed,
                                        const LanguageAliases &aliases, const LanguageExpansions &expansions);

  /// The type declarations in front of the TypeScript body; `metadataVersion` "2" ends them with one space,
  /// any other value with thirteen.
  static std::string typeScriptHeader(std::string_view metadataVersion);

  /// True when `rule` is one plain plural expression that is safe to embed as code: a JavaScript expression
  /// over the variable n, decimal numbers (no leading zero) and the six plural category names in single or
  /// double quotes, built with arithmetic, comparison and logical operators, "?:" and parentheses (nested a
  /// few dozen levels at most), separated by spaces.
  static bool isPlainPluralExpression(std::string_view rule);

  /// The language codes whose plural rule the modules leave out because isPlainPluralExpression refuses it,
  /// each once, in the order of the reply's files.
  static std::vector<std::string> refusedPluralRules(const std::vector<models::DownloadFile> &files);

  /// The key of a language in the content-delivery maps: language, "_" region, "#" script (blank parts left out).
  static std::string cdnKey(const models::MetadataLang &lang);
};

} // namespace cli::tools
