#include "cli/tools/MetadataGenerator.hpp"

#include "cli/Settings.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/Languages.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

namespace cli::tools {
namespace {

using models::DownloadFile;
using models::DownloadResponse;
using models::MetadataLang;
namespace unicode = platform::unicode;

std::string languageCode(const DownloadFile &file) {
  return convertLang(file.language, file.region, file.script, "LL", "LL-RR", "LL-SCRP", "LL-SCRP-RR");
}

// Compared as UTF-16 code units, so that the order does not depend on how the text is stored.
std::u16string utf16(std::string_view text) {
  std::u16string result;
  for (char32_t character : unicode::decode(text)) {
    if (character >= 0x10000) {
      character -= 0x10000;
      result.push_back(static_cast<char16_t>(0xD800 + (character >> 10)));
      result.push_back(static_cast<char16_t>(0xDC00 + (character & 0x3FF)));
    } else {
      result.push_back(static_cast<char16_t>(character));
    }
  }
  return result;
}

std::u16string sortKey(const MetadataLang &lang) {
  std::string key = lang.language;
  if (lang.region && !unicode::isBlank(*lang.region)) {
    key += "_aa" + *lang.region;
  }
  if (lang.script && !unicode::isBlank(*lang.script)) {
    key += "_zz" + *lang.script;
  }
  return utf16(key);
}

std::string quoted(std::string_view text) { return json::JsonWriter::quote(text); }

// The first file of every base-file id, in the order the ids first occur.
std::vector<const DownloadFile *> baseFiles(const std::vector<DownloadFile> &files) {
  std::vector<const DownloadFile *> result;
  std::unordered_map<std::string_view, bool> seen;
  for (const DownloadFile &file : files) {
    if (seen.emplace(file.parlentoBaseFileId, true).second) {
      result.push_back(&file);
    }
  }
  return result;
}

// The content-delivery entries of every base file: for each language entry in order, the first file of that
// base file in the entry's language id. A later entry whose key formats like an earlier one replaces its
// value in place.
class CdnIndex {
public:
  CdnIndex(const std::vector<DownloadFile> &files, const std::vector<MetadataLanguageEntry> &languages)
      : languages_(languages) {
    for (const DownloadFile &file : files) {
      firstByLanguage_.emplace(std::make_pair(std::string_view(file.parlentoBaseFileId), file.langParlentoId), &file);
    }
  }

  records::OrderedMap<std::string> entriesOf(const DownloadFile &baseFile) const {
    records::OrderedMap<std::string> result;
    for (const MetadataLanguageEntry &entry : languages_) {
      auto found = firstByLanguage_.find(
          std::make_pair(std::string_view(baseFile.parlentoBaseFileId), entry.files.front()->langParlentoId));
      if (found != firstByLanguage_.end()) {
        result.set(MetadataGenerator::cdnKey(entry.lang),
                   std::string(settings::kCdnBaseUrl) + found->second->parlentoCdnUri);
      }
    }
    return result;
  }

private:
  const std::vector<MetadataLanguageEntry> &languages_;
  std::map<std::pair<std::string_view, std::int16_t>, const DownloadFile *> firstByLanguage_;
};

MetadataLang decodedLang(const std::string &code, const DownloadFile &first) {
  const DecodeLang decoded = decodeLang(code);
  return MetadataLang{decoded.language, decoded.region, decoded.script, first.langRtl,
                      first.langNameEn, first.langName, std::nullopt,   std::nullopt};
}

std::optional<std::string> blankToNull(const std::string &value) {
  if (unicode::isBlank(value)) {
    return std::nullopt;
  }
  return value;
}

// The tokens a plain plural expression may use besides n, numbers, category names, parentheses and spaces;
// longer operators first so that "===" is not read as "==" followed by "=".
constexpr std::string_view kOperators[] = {"===", "!==", "==", "!=", "<=", ">=", "&&", "||", "**", "+",
                                           "-",   "*",   "/",  "%",  "<",  ">",  "!",  "?",  ":"};
constexpr std::string_view kCategories[] = {"zero", "one", "two", "few", "many", "other"};

bool isIdentifierCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

} // namespace

std::string MetadataGenerator::cdnKey(const MetadataLang &lang) {
  std::string key = lang.language;
  if (lang.region && !unicode::isBlank(*lang.region)) {
    key += "_" + *lang.region;
  }
  if (lang.script && !unicode::isBlank(*lang.script)) {
    key += "#" + *lang.script;
  }
  return key;
}

std::vector<MetadataLanguageEntry> MetadataGenerator::generateLanguages(const std::vector<DownloadFile> &files,
                                                                        const LanguageAliases &aliases,
                                                                        const LanguageExpansions &expansions) {
  std::vector<std::vector<const DownloadFile *>> groups;
  std::unordered_map<std::int16_t, std::size_t> groupOfId;
  for (const DownloadFile &file : files) {
    auto [position, added] = groupOfId.emplace(file.langParlentoId, groups.size());
    if (added) {
      groups.emplace_back();
    }
    groups[position->second].push_back(&file);
  }

  std::vector<MetadataLanguageEntry> entries;
  for (const auto &group : groups) {
    const DownloadFile &first = *group.front();
    const std::string code = languageCode(first);
    if (const std::string *alias = aliases.find(code)) {
      MetadataLang lang = decodedLang(*alias, first);
      lang.aliasOf = code;
      entries.push_back({group, std::move(lang)});
    } else {
      entries.push_back({group, MetadataLang{first.language, first.region, first.script, first.langRtl,
                                             first.langNameEn, first.langName, std::nullopt, std::nullopt}});
    }
  }
  for (const auto &group : groups) {
    const DownloadFile &first = *group.front();
    const std::string code = languageCode(first);
    if (const std::vector<std::string> *expansion = expansions.find(code)) {
      for (const std::string &expanded : *expansion) {
        MetadataLang lang = decodedLang(expanded, first);
        lang.expansionOf = code;
        entries.push_back({group, std::move(lang)});
      }
    }
  }

  std::vector<std::pair<std::u16string, std::size_t>> keys;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    keys.emplace_back(sortKey(entries[index].lang), index);
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto &left, const auto &right) { return left.first < right.first; });
  std::vector<MetadataLanguageEntry> sorted;
  sorted.reserve(entries.size());
  for (const auto &key : keys) {
    sorted.push_back(std::move(entries[key.second]));
  }
  return sorted;
}

models::MetadataFile MetadataGenerator::generateMetadataFile(std::string_view endpoint,
                                                             const DownloadResponse &response,
                                                             const LanguageAliases &aliases,
                                                             const LanguageExpansions &expansions) {
  models::MetadataFile document;
  document.projectUrl = baseUrl(endpoint) + response.projectUrl;
  document.baseLocale = response.baseLang;
  const std::vector<MetadataLanguageEntry> languages = generateLanguages(response.files, aliases, expansions);
  for (const MetadataLanguageEntry &entry : languages) {
    document.languages.push_back(entry.lang);
  }
  const CdnIndex cdn(response.files, languages);
  for (const DownloadFile *file : baseFiles(response.files)) {
    models::MetadataSingleFile single;
    single.cdnHash = file->parlentoBaseFileId;
    single.file = file->file;
    single.path = file->path;
    single.library = blankToNull(file->library);
    single.module = blankToNull(file->module);
    single.buildType = blankToNull(file->buildType);
    if (!file->productFlavors.empty()) {
      single.productFlavors = file->productFlavors;
    }
    single.cdnFiles = cdn.entriesOf(*file);
    document.files.push_back(std::move(single));
  }
  return document;
}

std::string MetadataGenerator::generateJsTsBodyV1(std::string_view endpoint, const DownloadResponse &response,
                                                  bool typed, const LanguageAliases &aliases,
                                                  const LanguageExpansions &expansions) {
  const std::vector<MetadataLanguageEntry> languages = generateLanguages(response.files, aliases, expansions);
  std::string out;
  out += typed ? "\nconst parlentoMetadata: ParlentoMetadata = {\n" : "const parlentoMetadata = {\n";
  out += "  projectUrl: " + quoted(baseUrl(endpoint) + response.projectUrl) + ",\n";
  out += "  baseLocale: " + quoted(response.baseLang) + ",\n";
  out += "  languages: [\n";
  for (std::size_t index = 0; index < languages.size(); ++index) {
    const MetadataLang &lang = languages[index].lang;
    const DownloadFile &first = *languages[index].files.front();
    out += "    {\n";
    out += "      language: " + quoted(lang.language) + ",\n";
    out += "      region: " + quoted(lang.region.value_or("")) + ",\n";
    out += "      script: " + quoted(lang.script.value_or("")) + ",\n";
    out += std::string("      isRtl: ") + (lang.isRtl ? "true" : "false") + ",\n";
    out += "      name: " + quoted(lang.name) + ",\n";
    out += "      localizedName: " + quoted(lang.localizedName) + ",\n";
    if (lang.aliasOf) {
      out += "      aliasOf: " + quoted(*lang.aliasOf) + ",\n";
    }
    if (lang.expansionOf) {
      out += "      expansionOf: " + quoted(*lang.expansionOf) + ",\n";
    }
    // The rule is code that the application runs, so only a plain expression over n goes in.
    const bool embedded = first.langPluralJs && isPlainPluralExpression(*first.langPluralJs);
    out += "      pluralType: (n) => { return " + (embedded ? *first.langPluralJs : std::string("undefined")) + "; }\n";
    out += index + 1 < languages.size() ? "    },\n" : "    }\n";
  }
  out += "  ],\n";
  out += "  files: [\n";
  const CdnIndex cdn(response.files, languages);
  const std::vector<const DownloadFile *> files = baseFiles(response.files);
  for (std::size_t index = 0; index < files.size(); ++index) {
    const DownloadFile &file = *files[index];
    out += "    {\n";
    out += "      cdnHash: " + quoted(file.parlentoBaseFileId) + ",\n";
    out += "      file: " + quoted(file.file) + ",\n";
    out += "      path: " + quoted(file.path) + ",\n";
    if (!unicode::isBlank(file.library)) {
      out += "      library: " + quoted(file.library) + ",\n";
    }
    if (!unicode::isBlank(file.module)) {
      out += "      module: " + quoted(file.module) + ",\n";
    }
    if (!unicode::isBlank(file.buildType)) {
      out += "      buildType: " + quoted(file.buildType) + ",\n";
    }
    if (!file.productFlavors.empty()) {
      out += "      productFlavors: [";
      for (std::size_t flavor = 0; flavor < file.productFlavors.size(); ++flavor) {
        out += (flavor > 0 ? ", " : "") + quoted(file.productFlavors[flavor]);
      }
      out += "],\n";
    }
    out += "      cdnFiles: {\n";
    const records::OrderedMap<std::string> entries = cdn.entriesOf(file);
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
      const auto &[key, address] = entries.entries()[entry];
      out += "        " + quoted(key) + ": " + quoted(address) + (entry + 1 < entries.size() ? ",\n" : "\n");
    }
    out += "      }\n";
    out += index + 1 < files.size() ? "    },\n" : "    }\n";
  }
  out += "  ]\n";
  out += "};\n";
  out += "\n";
  out += "export default parlentoMetadata;";
  return out;
}

std::string MetadataGenerator::typeScriptHeader(std::string_view metadataVersion) {
  std::string header = "export type ParlentoLanguage = {\n"
                       "    language: string;\n"
                       "    region: string;\n"
                       "    script: string;\n"
                       "    isRtl: boolean;\n"
                       "    localizedName: string;\n"
                       "    name: string;\n"
                       "    aliasOf?: string | null | undefined;\n"
                       "    expansionOf?: string | null | undefined;\n"
                       "    pluralType: (n: number) => \"zero\" | \"one\" | \"two\" | \"many\" | \"few\" | \"other\";\n"
                       "};\n"
                       "export type ParlentoFile = {\n"
                       "    cdnHash: string;\n"
                       "    file: string;\n"
                       "    path: string;\n"
                       "    library?: string | null | undefined;\n"
                       "    module?: string | null | undefined;\n"
                       "    buildType?: string | null | undefined;\n"
                       "    productFlavors?: string[] | null | undefined;\n"
                       "    cdnFiles: { [lang:string]: string };\n"
                       "};\n"
                       "export type ParlentoMetadata = {\n"
                       "    projectUrl: string;\n"
                       "    baseLocale: string;\n"
                       "    languages: ParlentoLanguage[];\n"
                       "    files: ParlentoFile[];\n"
                       "};\n";
  header += std::string(metadataVersion == "2" ? 1 : 13, ' ');
  return header;
}

bool MetadataGenerator::isPlainPluralExpression(std::string_view rule) {
  // Comment openers would swallow the rest of the generated line, and "++"/"--" change n.
  for (std::string_view forbidden : {"//", "/*", "<!--", "-->", "++", "--"}) {
    if (rule.find(forbidden) != std::string_view::npos) {
      return false;
    }
  }
  bool anyOperand = false;
  int depth = 0;
  std::size_t position = 0;
  while (position < rule.size()) {
    const char c = rule[position];
    if (c == ' ') {
      ++position;
    } else if (c == '(' || c == ')') {
      depth += c == '(' ? 1 : -1;
      if (depth < 0) {
        return false;
      }
      ++position;
    } else if (c == 'n' && (position + 1 == rule.size() || !isIdentifierCharacter(rule[position + 1]))) {
      anyOperand = true;
      ++position;
    } else if (c >= '0' && c <= '9') {
      std::size_t end = position;
      while (end < rule.size() && rule[end] >= '0' && rule[end] <= '9') {
        ++end;
      }
      if (end < rule.size() && rule[end] == '.') {
        ++end;
        while (end < rule.size() && rule[end] >= '0' && rule[end] <= '9') {
          ++end;
        }
      }
      if (end < rule.size() && (isIdentifierCharacter(rule[end]) || rule[end] == '.')) {
        return false;
      }
      anyOperand = true;
      position = end;
    } else if (c == '"' || c == '\'') {
      const std::size_t close = rule.find(c, position + 1);
      if (close == std::string_view::npos) {
        return false;
      }
      const std::string_view name = rule.substr(position + 1, close - position - 1);
      if (std::find(std::begin(kCategories), std::end(kCategories), name) == std::end(kCategories)) {
        return false;
      }
      anyOperand = true;
      position = close + 1;
    } else {
      auto match = std::find_if(std::begin(kOperators), std::end(kOperators),
                                [&](std::string_view op) { return rule.substr(position, op.size()) == op; });
      if (match == std::end(kOperators)) {
        return false;
      }
      position += match->size();
    }
  }
  return anyOperand && depth == 0;
}

std::vector<std::string> MetadataGenerator::refusedPluralRules(const std::vector<DownloadFile> &files) {
  std::vector<std::string> codes;
  std::unordered_map<std::int16_t, bool> seen;
  for (const DownloadFile &file : files) {
    if (!seen.emplace(file.langParlentoId, true).second) {
      continue;
    }
    if (file.langPluralJs && !isPlainPluralExpression(*file.langPluralJs)) {
      const std::string code = languageCode(file);
      if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
        codes.push_back(code);
      }
    }
  }
  return codes;
}

} // namespace cli::tools
