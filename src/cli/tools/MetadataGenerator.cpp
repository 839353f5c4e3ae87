/*
 * Turns a download response into project metadata, either as a MetadataFile model or as the text
 * of a JavaScript or TypeScript module. generateLanguages groups the files by language id and
 * takes names and direction from each group's first file. It then adds alias and expansion entries
 * and sorts everything by a UTF-16 key. Both generators list these languages, and for the first
 * file of each base-file id they build per-language content-delivery addresses through CdnIndex. A
 * plural rule goes into the module only when PluralRuleParser accepts it as a plain expression
 * over n; refusedPluralRules reports the codes whose rules it turns down.
 */
#include "cli/tools/MetadataGenerator.hpp"

#include "cli/Settings.hpp"
#include "cli/platform/KeyedHash.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/Languages.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace cli::tools {
namespace {

using models::DownloadFile;
using models::DownloadResponse;
using models::MetadataLang;
namespace unicode = platform::unicode;

std::string languageCode(const DownloadFile &file) {
  // For example language pt, region BR and a blank script give "pt-BR"; with all three present,
  // sr, RS and Latn give "sr-Latn-RS".
  return convertLang(file.language, file.region, file.script, "LL", "LL-RR", "LL-SCRP", "LL-SCRP-RR");
}

// Compared as UTF-16 code units, so that the order does not depend on how the text is stored.
std::u16string utf16(std::string_view text) {
  std::u16string result;
  for (char32_t character : unicode::decode(text)) {
    // A code point at or above 0x10000 becomes a surrogate pair. For U+1F600, subtracting 0x10000
    // leaves 0xF600, which gives 0xD83D and 0xDE00.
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
  // The "_aa" and "_zz" markers sort a region variant before a script variant of the same
  // language. "zh_aaTW" comes before "zh_zzHant", and both come after plain "zh".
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
  // The views in seen point into files, so files must stay unchanged while this runs. Later files
  // with an id already seen are skipped.
  std::vector<const DownloadFile *> result;
  platform::KeyedSet<std::string_view> seen;
  for (const DownloadFile &file : files) {
    if (seen.insert(file.parlentoBaseFileId).second) {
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
      // std::map::emplace keeps the earlier entry when a key repeats, so each base-file id and
      // language id pair maps to its first file. The views refer to strings in files.
      firstByLanguage_.emplace(std::make_pair(std::string_view(file.parlentoBaseFileId), file.langParlentoId), &file);
    }
  }

  records::OrderedMap<std::string> entriesOf(const DownloadFile &baseFile) const {
    records::OrderedMap<std::string> result;
    for (const MetadataLanguageEntry &entry : languages_) {
      // Looks up the language id of the entry's first file. Alias and expansion entries share
      // their group's id, so they reuse that file's address under their own key.
      auto found = firstByLanguage_.find(
          std::make_pair(std::string_view(baseFile.parlentoBaseFileId), entry.files.front()->langParlentoId));
      if (found != firstByLanguage_.end()) {
        // Keys come from cdnKey, so an entry whose key matches an earlier one overwrites that
        // address without moving it.
        result.set(MetadataGenerator::cdnKey(entry.lang),
                   std::string(settings::kCdnBaseUrl) + found->second->parlentoCdnUri);
      }
    }
    return result;
  }

private:
  // A reference to the caller's vector, so a CdnIndex must not outlive the languages or files it
  // was built from.
  const std::vector<MetadataLanguageEntry> &languages_;
  std::map<std::pair<std::string_view, std::int16_t>, const DownloadFile *> firstByLanguage_;
};

MetadataLang decodedLang(const std::string &code, const DownloadFile &first) {
  const DecodeLang decoded = decodeLang(code);
  // Subtags come from the alias or expansion code; direction and both names come from the group's
  // first file.
  return MetadataLang{decoded.language, decoded.region, decoded.script, first.langRtl,
                      first.langNameEn, first.langName, std::nullopt,   std::nullopt};
}

std::optional<std::string> blankToNull(const std::string &value) {
  if (unicode::isBlank(value)) {
    return std::nullopt;
  }
  return value;
}

// The only texts a quoted string in a plural rule may hold.
constexpr std::string_view kPluralCategories[] = {"zero", "one", "two", "few", "many", "other"};

// Longer operators first, so that "===" is not read as "==" followed by "=". "++" and "--" are read only to be
// refused: they would change n, and "--" also ends an HTML-like comment.
constexpr std::string_view kPluralOperators[] = {"===", "!==", "==", "!=", "<=", ">=", "&&", "||",
                                                 "**",  "++",  "--", "+",  "-",  "*",  "/",  "%",
                                                 "<",   ">",   "!",  "?",  ":",  "(",  ")"};

// The binary operators from the loosest to the tightest binding, as JavaScript ranks them.
constexpr std::string_view kPluralBinaryLevels[][4] = {
    {"||"}, {"&&"}, {"==", "!=", "===", "!=="}, {"<", ">", "<=", ">="}, {"+", "-"}, {"*", "/", "%"}};

// Bytes at or above 0x80 count as identifier characters, so a non-ASCII letter right after n or a
// number makes the rule be refused.
bool isIdentifierCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

/// Decides whether a plural rule is one JavaScript expression of the small grammar plural rules are written in:
/// ternaries, logical, comparison and arithmetic operators (with JavaScript's precedence), parentheses, the
/// variable n, decimal numbers and quoted category names, separated by spaces.
class PluralRuleParser {
public:
  explicit PluralRuleParser(std::string_view rule) : rule_(rule) {}

  // Empty or all-space rules are refused. Otherwise the whole token list must be one conditional
  // expression with nothing left over, such as n == 1 ? "one" : "other".
  bool accepts() {
    if (!tokenize() || tokens_.empty()) {
      return false;
    }
    return conditional() && position_ == tokens_.size();
  }

private:
  enum class Kind { Operand, Operator };
  struct Token {
    Kind kind;
    std::string_view text;
  };

  // Nesting past this is refused rather than followed, so that a hostile rule cannot exhaust the stack; real
  // rules nest a handful of levels.
  static constexpr int kMaxNesting = 64;

  // Counts depth for as long as it is alive and gives the count back on every return path, so
  // depth_ always matches the current recursion.
  class Nesting {
  public:
    explicit Nesting(int &depth) : depth_(depth) { ++depth_; }
    ~Nesting() { --depth_; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;
    bool allowed() const { return depth_ <= kMaxNesting; }

  private:
    int &depth_;
  };

  // Only spaces separate tokens. Any other character that is not n, a digit, a quote or a listed
  // operator refuses the rule, which keeps out every other name.
  bool tokenize() {
    std::size_t at = 0;
    while (at < rule_.size()) {
      const char c = rule_[at];
      std::size_t end = at + 1;
      Kind kind = Kind::Operand;
      if (c == ' ') {
        ++at;
        continue;
      }
      if (c == 'n') {
        // n must stand alone, because "n1" or "nx" would be a different identifier.
        if (end < rule_.size() && isIdentifierCharacter(rule_[end])) {
          return false;
        }
      } else if (c >= '0' && c <= '9') {
        // A leading zero makes a legacy octal literal, which a module refuses.
        while (end < rule_.size() && rule_[end] >= '0' && rule_[end] <= '9') {
          ++end;
        }
        // "0" and "0.5" pass, while "01" is refused.
        if (c == '0' && end > at + 1) {
          return false;
        }
        if (end < rule_.size() && rule_[end] == '.') {
          ++end;
          while (end < rule_.size() && rule_[end] >= '0' && rule_[end] <= '9') {
            ++end;
          }
        }
        // A number followed by a letter or a second dot, as in "1e5" or "1.2.3", is refused.
        if (end < rule_.size() && (isIdentifierCharacter(rule_[end]) || rule_[end] == '.')) {
          return false;
        }
      } else if (c == '"' || c == '\'') {
        // Only an exact category name between matching quotes is accepted, so a string cannot hold
        // anything else.
        end = rule_.find(c, at + 1);
        if (end == std::string_view::npos) {
          return false;
        }
        const std::string_view name = rule_.substr(at + 1, end - at - 1);
        if (std::find(std::begin(kPluralCategories), std::end(kPluralCategories), name) ==
            std::end(kPluralCategories)) {
          return false;
        }
        ++end;
      } else {
        const std::string_view rest = rule_.substr(at);
        // Comment openers are checked before operators, because "/" would otherwise match as
        // division.
        if (rest.starts_with("//") || rest.starts_with("/*")) {
          return false;
        }
        const auto match = std::find_if(std::begin(kPluralOperators), std::end(kPluralOperators),
                                        [&](std::string_view op) { return rest.starts_with(op); });
        // kPluralOperators lists longer operators first, so find_if returns the longest match.
        if (match == std::end(kPluralOperators) || *match == "++" || *match == "--") {
          return false;
        }
        kind = Kind::Operator;
        end = at + match->size();
      }
      tokens_.push_back(Token{kind, rule_.substr(at, end - at)});
      at = end;
    }
    return true;
  }

  bool isOperator(std::string_view text) const {
    return position_ < tokens_.size() && tokens_[position_].kind == Kind::Operator && tokens_[position_].text == text;
  }
  bool accept(std::string_view text) {
    if (!isOperator(text)) {
      return false;
    }
    ++position_;
    return true;
  }

  bool conditional() {
    const Nesting nesting(depth_);
    // Depth is counted here, in exponent and in unary. Every recursion through parentheses,
    // ternaries or unary chains passes one of these three.
    if (!nesting.allowed() || !binary(0)) {
      return false;
    }
    if (!accept("?")) {
      return true;
    }
    // Right-associative, so in a ? b : c ? d : e the part after ":" is parsed as a nested
    // conditional.
    return conditional() && accept(":") && conditional();
  }

  bool binary(std::size_t level) {
    // Each level parses the next tighter level on both sides and loops for a left-associative
    // chain; past the last level comes exponent. In n % 10 == 1, level 2 reads "==" between n %
    // 10, which level 5 parsed, and 1.
    if (level == std::size(kPluralBinaryLevels)) {
      return exponent();
    }
    if (!binary(level + 1)) {
      return false;
    }
    for (;;) {
      const auto &operators = kPluralBinaryLevels[level];
      const auto match = std::find_if(std::begin(operators), std::end(operators),
                                      [&](std::string_view op) { return !op.empty() && isOperator(op); });
      if (match == std::end(operators)) {
        return true;
      }
      ++position_;
      if (!binary(level + 1)) {
        return false;
      }
    }
  }

  // An operand of "**" cannot start with a unary operator: JavaScript refuses "-n ** 2" as ambiguous.
  bool exponent() {
    const Nesting nesting(depth_);
    if (!nesting.allowed()) {
      return false;
    }
    if (isOperator("!") || isOperator("-") || isOperator("+")) {
      // -n ** 2 is refused here, while (-n) ** 2 passes, because the parentheses send it through
      // primary.
      return unary() && !isOperator("**");
    }
    if (!primary()) {
      return false;
    }
    // Right-associative, so 2 ** n ** 2 recurses on its right side.
    return !accept("**") || exponent();
  }

  bool unary() {
    const Nesting nesting(depth_);
    if (!nesting.allowed()) {
      return false;
    }
    if (accept("!") || accept("-") || accept("+")) {
      return unary();
    }
    return primary();
  }

  bool primary() {
    if (position_ == tokens_.size()) {
      return false;
    }
    if (tokens_[position_].kind == Kind::Operand) {
      ++position_;
      return true;
    }
    // Parentheses start again at conditional, so a ternary may appear inside them.
    return accept("(") && conditional() && accept(")");
  }

  std::string_view rule_;
  std::vector<Token> tokens_;
  std::size_t position_ = 0;
  int depth_ = 0;
};

} // namespace

std::string MetadataGenerator::cdnKey(const MetadataLang &lang) {
  // pt with region BR and a blank script gives "pt_BR"; sr with region RS and script Latn gives
  // "sr_RS#Latn". Blank or absent parts are left out.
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
  // Groups keep the order in which language ids first appear, and files keep their input order.
  // Every group holds at least one file, which the later front() calls depend on.
  std::vector<std::vector<const DownloadFile *>> groups;
  platform::KeyedMap<std::int16_t, std::size_t> groupOfId;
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
    // An alias replaces the group's own entry. The entry takes the alias code's subtags and
    // records the original code in aliasOf.
    if (const std::string *alias = aliases.find(code)) {
      MetadataLang lang = decodedLang(*alias, first);
      lang.aliasOf = code;
      entries.push_back({group, std::move(lang)});
    } else {
      entries.push_back({group, MetadataLang{first.language, first.region, first.script, first.langRtl,
                                             first.langNameEn, first.langName, std::nullopt, std::nullopt}});
    }
  }
  // A second pass adds expansions after every group's own or alias entry; each one is a further
  // entry for the same group and files.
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
  // stable_sort keeps entries with equal keys in the order they were built, so the result does not
  // depend on how ties are resolved.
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
  // Built from languages, which stays alive in this scope, because CdnIndex keeps references to it
  // and to the files.
  const CdnIndex cdn(response.files, languages);
  for (const DownloadFile *file : baseFiles(response.files)) {
    models::MetadataSingleFile single;
    single.cdnHash = file->parlentoBaseFileId;
    single.file = file->file;
    single.path = file->path;
    single.library = blankToNull(file->library);
    single.module = blankToNull(file->module);
    single.buildType = blankToNull(file->buildType);
    // An empty flavor list stays unset rather than becoming an empty array.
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
  // Only the typed form starts with a newline and names the ParlentoMetadata type.
  out += typed ? "\nconst parlentoMetadata: ParlentoMetadata = {\n" : "const parlentoMetadata = {\n";
  out += "  projectUrl: " + quoted(baseUrl(endpoint) + response.projectUrl) + ",\n";
  out += "  baseLocale: " + quoted(response.baseLang) + ",\n";
  out += "  languages: [\n";
  for (std::size_t index = 0; index < languages.size(); ++index) {
    const MetadataLang &lang = languages[index].lang;
    const DownloadFile &first = *languages[index].files.front();
    out += "    {\n";
    out += "      language: " + quoted(lang.language) + ",\n";
    // An absent region or script is written as an empty string.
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
    // A refused or missing rule becomes a function that returns undefined, so every language keeps
    // the same fields.
    out += "      pluralType: (n) => { return " + (embedded ? *first.langPluralJs : std::string("undefined")) + "; }\n";
    // The last element gets no trailing comma; the file entries below follow the same rule.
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
      // Keys and addresses go through the JSON writer's quoting, as every other string in this
      // text does.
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
  // Any metadataVersion other than exactly "2", including an empty one, gets thirteen trailing
  // spaces.
  header += std::string(metadataVersion == "2" ? 1 : 13, ' ');
  return header;
}

bool MetadataGenerator::isPlainPluralExpression(std::string_view rule) { return PluralRuleParser(rule).accepts(); }

// Checks only the first file of each language id, which is also the file generateJsTsBodyV1 takes
// the rule from. A code is listed only once, even when several ids render to the same code.
std::vector<std::string> MetadataGenerator::refusedPluralRules(const std::vector<DownloadFile> &files) {
  std::vector<std::string> codes;
  platform::KeyedMap<std::int16_t, bool> seen;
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
