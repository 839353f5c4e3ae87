/*
 * Validates an upload batch before it is sent, in two passes that each build an explanatory
 * message for the first problem found. The duplicate pass groups batch entries by a key of their
 * parameters without language. It fails when one group holds two different local files under the
 * same trimmed, lower-cased language. The missing-source pass builds a key that ignores language
 * and build-type spelling for every batch entry and every project file. It fails when a batch
 * entry's key matches no entry or project file whose normalised language is the base language,
 * "inherited" or "xx". Language normalisation goes through the file-name suffix parser and
 * convertLang, and is cached per distinct text within one pass.
 */
#include "cli/validations/RequestValidator.hpp"

#include "cli/Settings.hpp"
#include "cli/platform/KeyedHash.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/Languages.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/transforms/tools/SuffixLangParser.hpp"
#include "cli/validations/PrintTools.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace cli::validations {
namespace {

namespace unicode = platform::unicode;

// Both values pass normalisation unchanged and are treated as source languages by
// checkMissingSources.
constexpr std::string_view kInherited = "inherited";
constexpr std::string_view kAnyLanguage = "xx";

// Starts and ends with a line break, so appending it as the last part leaves every failure message
// ending with one.
platform::LineText adviceLines() {
  return platform::LineText("\nRead more information about uploading existing translations: ") +
         settings::kDocumentationUrl + "/upload#existing-translations" +
         "\nIf you are sure that your configuration is correct, you can force upload by --force option.\n";
}

// Lower-cases the type and maps "pot" to "po", so a template entry and "po" translations share a
// key.
std::string typeKey(std::string_view type) {
  std::string key = unicode::toLowerCase(type);
  return key == "pot" ? "po" : key;
}

// A remapped entry is keyed by the remap's type, while its description shows the entry's own type.
std::string typeKey(const models::UploadFile &file) {
  if (file.remap) {
    return typeKey(file.remap->type);
  }
  return typeKey(file.type.value_or(""));
}

std::string typeKey(const models::DownloadFile &file) {
  // A project file without types gets an empty type key.
  return file.types.empty() ? std::string() : typeKey(file.types.front());
}

// Separates parts with '~' and keeps empty parts, so positions never shift ({"json", "a", "", "b"}
// gives "json~a~~b").
std::string joinKey(std::initializer_list<std::string_view> parts) {
  std::string key;
  bool first = true;
  for (std::string_view part : parts) {
    if (!first) {
      key += '~';
    }
    key += part;
    first = false;
  }
  return key;
}

// The duplicate grouping uses buildType and productFlavors as raw text. Language, group and
// features are not part of the key.
std::string duplicateKey(const models::UploadFile &file) {
  return joinKey({typeKey(file), file.file, file.path, file.buildType, file.module, file.library, file.productFlavors});
}

// Flavors are split on spaces and, with the build type, passed through
// createAndroidFlavoredFolder. The project-file key uses the same helper with its flavor list, so
// both sides produce comparable text.
std::string sourceKey(const models::UploadFile &file) {
  const std::vector<std::string> flavors = unicode::split(file.productFlavors, " ");
  return joinKey({typeKey(file), file.file, file.path, file.module, file.library,
                  tools::createAndroidFlavoredFolder(flavors, file.buildType)});
}

std::string sourceKey(const models::DownloadFile &file) {
  return joinKey({typeKey(file), file.file, file.path, file.module, file.library,
                  tools::createAndroidFlavoredFolder(file.productFlavors, file.buildType)});
}

/// A file's group, language and path, or (with an empty path) a group and language, as a hash key; the texts
/// belong to the caller and outlive the key.
struct GroupedKey {
  // The index of the parameter group in checkDuplicateLanguages, not a hash.
  std::size_t group;
  std::string_view lang;
  std::string_view path;

  friend bool operator==(const GroupedKey &, const GroupedKey &) = default;
};

// Hashes the group, then folds in lang and then path by multiply-and-xor. The order matters, so
// equal texts swapped between the two fields hash differently.
struct GroupedKeyHash {
  std::size_t operator()(const GroupedKey &key) const noexcept {
    const platform::KeyedHash keyed;
    std::size_t hash = keyed(key.group);
    for (std::string_view part : {key.lang, key.path}) {
      hash = hash * 1099511628211U ^ keyed(part);
    }
    return hash;
  }
};

/// Texts that keep the first insertion of each value, in insertion order.
class OrderedTexts {
public:
  // Duplicates are detected by their plain text. A value equal to an earlier one is dropped, and
  // the first one keeps its position.
  void add(platform::LineText value) {
    if (seen_.insert(value.str()).second) {
      items_.push_back(std::move(value));
    }
  }
  const std::vector<platform::LineText> &items() const noexcept { return items_; }

private:
  platform::KeyedSet<std::string> seen_;
  std::vector<platform::LineText> items_;
};

/// The normalised language of each distinct text, worked out once: a batch repeats few languages many times.
class LanguageCache {
public:
  const std::string &normalized(const std::string &code) {
    auto found = values_.find(code);
    if (found == values_.end()) {
      found = values_.emplace(code, RequestValidator::normalizeLanguage(code)).first;
    }
    return found->second;
  }

private:
  platform::KeyedMap<std::string, std::string> values_;
};

/// One batch file in the duplicate check: its language (lower-cased, trimmed) and its place in the batch.
struct LangAndIndex {
  std::string_view lang;
  std::size_t index;
};

std::optional<RequestValidator::ValidationResult>
checkDuplicateLanguages(const std::vector<models::OutputFile> &batch) {
  // Every file's language, reserved up front so that the keys below can view them.
  std::vector<std::string> langs;
  // Reserving exactly batch.size() means the emplace_back below, called once per file, never
  // reallocates. The string_views into langs held in seenFiles, languageCounts and groups
  // therefore stay valid.
  langs.reserve(batch.size());
  // Files grouped by their parameters, groups in order of first occurrence; a file that repeats a language and
  // path already in its group is left out.
  std::vector<std::vector<LangAndIndex>> groups;
  platform::KeyedMap<std::string, std::size_t> groupIndex;
  std::unordered_set<GroupedKey, GroupedKeyHash> seenFiles;
  seenFiles.reserve(batch.size());
  std::unordered_map<GroupedKey, std::size_t, GroupedKeyHash> languageCounts;
  std::vector<bool> duplicated;
  for (std::size_t index = 0; index < batch.size(); ++index) {
    const models::OutputFile &output = batch[index];
    // A new group gets the next index and a matching duplicated flag, so groups, duplicated and
    // the stored indexes stay aligned.
    auto [found, inserted] = groupIndex.emplace(duplicateKey(output.data), groups.size());
    if (inserted) {
      groups.emplace_back();
      duplicated.push_back(false);
    }
    const std::size_t group = found->second;
    const std::string &lang = langs.emplace_back(unicode::trim(unicode::toLowerCase(output.data.lang)));
    // The same local file listed twice with the same language in one group is not a conflict, so
    // repeats are skipped before counting.
    if (!seenFiles.insert(GroupedKey{group, lang, output.file->path()}).second) {
      continue;
    }
    // The empty path turns the key into a per-group language counter. Example: a.json "en", b.json
    // "EN " and a.json "en" in one group; the third is skipped, and the second brings the count
    // for "en" to 2 and marks the group.
    if (++languageCounts[GroupedKey{group, lang, {}}] > 1) {
      duplicated[group] = true;
    }
    groups[group].push_back(LangAndIndex{lang, index});
  }

  // Only the first marked group, in order of first occurrence, is reported.
  const auto first = std::find(duplicated.begin(), duplicated.end(), true);
  if (first == duplicated.end()) {
    return std::nullopt;
  }
  const std::vector<LangAndIndex> &files = groups[static_cast<std::size_t>(first - duplicated.begin())];
  // Languages in order of first occurrence, each with its files in group order.
  std::vector<std::pair<std::string, std::vector<const LangAndIndex *>>> languages;
  platform::KeyedMap<std::string, std::size_t> languageIndex;
  for (const LangAndIndex &file : files) {
    // The language text is copied into the map key, so the index does not depend on the views into
    // langs.
    auto [found, inserted] = languageIndex.emplace(std::string(file.lang), languages.size());
    if (inserted) {
      languages.emplace_back(std::string(file.lang), std::vector<const LangAndIndex *>());
    }
    languages[found->second].second.push_back(&file);
  }
  platform::LineText message(
      "You are attempting to upload different files with the identical parameters and the same language.\n");
  for (const auto &[lang, group] : languages) {
    // Languages with a single file are not in conflict and are left out of the message.
    if (group.size() < 2) {
      continue;
    }
    message += platform::LineText("\nFor: (") +
               PrintTools::getFileConfig(batch[group.front()->index].data, WithLang::No, WithGroupAndFeatures::Yes) +
               ")\n";
    for (const LangAndIndex *file : group) {
      message += platform::LineText(" - Language: ") + PrintTools::shownLanguage(std::string(file->lang)) +
                 "; File: " + batch[file->index].file->path() + "\n";
    }
  }
  message += "\nSet the correct language using `lang` parameter for your files in `upload` section.";
  message += adviceLines();
  return RequestValidator::ValidationResult{false, std::move(message)};
}

std::optional<RequestValidator::ValidationResult> checkMissingSources(const std::vector<models::OutputFile> &batch,
                                                                      const models::DownloadResponse &project) {
  // The project's base language is normalised as a single text, while project files are normalised
  // from their parts below.
  const std::string base = RequestValidator::normalizeLanguage(project.baseLang);
  const auto isSource = [&](const std::string &normalized) {
    return normalized == base || normalized == kInherited || normalized == kAnyLanguage;
  };

  // Caches normalised languages for batch entries; project files are normalised directly each
  // time.
  LanguageCache languages;
  platform::KeyedSet<std::string> sourceKeys;
  std::vector<std::string> batchKeys;
  batchKeys.reserve(batch.size());
  // The source files are only described when the check fails.
  std::vector<std::size_t> batchSourceFiles;
  std::vector<std::size_t> serviceSourceFiles;
  // Every entry's key is kept in batch order for the search below; source-language entries also
  // add their key to sourceKeys.
  for (std::size_t index = 0; index < batch.size(); ++index) {
    const models::UploadFile &entry = batch[index].data;
    batchKeys.push_back(sourceKey(entry));
    if (isSource(languages.normalized(entry.lang))) {
      sourceKeys.insert(batchKeys.back());
      batchSourceFiles.push_back(index);
    }
  }
  for (std::size_t index = 0; index < project.files.size(); ++index) {
    const models::DownloadFile &file = project.files[index];
    if (isSource(RequestValidator::normalizeLanguage(file.language, file.region, file.script))) {
      sourceKeys.insert(sourceKey(file));
      serviceSourceFiles.push_back(index);
    }
  }

  // A source entry's own key is always in sourceKeys. Only a translation whose parameters match no
  // source in the batch or project is found here, and the first such entry in batch order is the
  // one reported.
  const auto missing = std::find_if(batchKeys.begin(), batchKeys.end(),
                                    [&](const std::string &key) { return !sourceKeys.contains(key); });
  if (missing == batchKeys.end()) {
    return std::nullopt;
  }
  const models::UploadFile &missingEntry = batch[static_cast<std::size_t>(missing - batchKeys.begin())].data;
  // Descriptions are deduplicated because entries differing only in language or group give the
  // same text when those items are left out.
  OrderedTexts batchSources;
  for (std::size_t index : batchSourceFiles) {
    batchSources.add(PrintTools::getFileConfig(batch[index].data, WithLang::No, WithGroupAndFeatures::No));
  }
  OrderedTexts serviceSources;
  for (std::size_t index : serviceSourceFiles) {
    serviceSources.add(PrintTools::getFileConfig(project.files[index], WithLang::No));
  }
  platform::LineText message(
      "You are attempting to upload a translation without source language for given parameters.\n");
  message += platform::LineText("\nProblem detected for: (") +
             PrintTools::getFileConfig(missingEntry, WithLang::Yes, WithGroupAndFeatures::Yes) + ")\n";
  // Each list of known sources appears only when it has at least one entry.
  if (!batchSources.items().empty()) {
    message += "\nKnown source language files in the current upload batch:\n";
    for (const platform::LineText &description : batchSources.items()) {
      message += platform::LineText(" - (") + description + ")\n";
    }
  }
  if (!serviceSources.items().empty()) {
    message += "\nKnown source language files already uploaded to server:\n";
    for (const platform::LineText &description : serviceSources.items()) {
      message += platform::LineText(" - (") + description + ")\n";
    }
  }
  message += "\nLinking translations requires the same parameters `file`, `path`, `type` and others.";
  message += adviceLines();
  return RequestValidator::ValidationResult{false, std::move(message)};
}

} // namespace

std::string RequestValidator::ValidationResult::toString() const {
  return std::string("ValidationResult(result=") + (result ? "true" : "false") + ", message=" + message.str() + ")";
}

std::string RequestValidator::LangAndFile::toString() const {
  return "LangAndFile(lang=" + lang + ", fullPath=" + fullPath +
         ", uploadFile=" + tools::records::toString(uploadFile) + ")";
}

// The duplicate check runs first. When it fails, its result is returned and the missing-source
// check is not run.
RequestValidator::ValidationResult RequestValidator::validate(const std::vector<models::OutputFile> &batch,
                                                              const models::DownloadResponse &project) {
  if (auto failure = checkDuplicateLanguages(batch)) {
    return *failure;
  }
  if (auto failure = checkMissingSources(batch, project)) {
    return *failure;
  }
  // Success carries an empty message.
  return ValidationResult{true, platform::LineText()};
}

// Example: if the parser gives "zh-Hant-TW", the parts are zh, Hant and TW. Hant has four
// characters and becomes the script, TW becomes the region, and the three-part overload gives
// "zh-hant-tw".
std::string RequestValidator::normalizeLanguage(std::string_view code) {
  const std::string_view trimmed = unicode::trim(code);
  if (trimmed == kInherited || trimmed == kAnyLanguage) {
    return std::string(trimmed);
  }
  const std::string found = transforms::tools::SuffixLangParser::instance().extractLangFromFileName(trimmed);
  const std::vector<std::string> parts = unicode::split(found, "-");
  std::string region;
  std::string script;
  // Only the second and third parts are read. A four-character part, as unicode::length counts it,
  // is taken as the script, and any other as the region; a later part of the same kind overwrites
  // an earlier one.
  for (std::size_t index = 1; index < parts.size() && index < 3; ++index) {
    (unicode::length(parts[index]) == 4 ? script : region) = parts[index];
  }
  return normalizeLanguage(parts.front(), region, script);
}

std::string RequestValidator::normalizeLanguage(std::string_view language, std::string_view region,
                                                std::string_view script) {
  // Here the special values are compared before any trimming; the other parts are trimmed before
  // convertLang, and its result is lower-cased.
  if (language == kInherited || language == kAnyLanguage) {
    return std::string(language);
  }
  return unicode::toLowerCase(tools::convertLang(unicode::trim(language), unicode::trim(region), unicode::trim(script),
                                                 "LL", "LL-RR", "LL-SCRP", "LL-SCRP-RR"));
}

} // namespace cli::validations
