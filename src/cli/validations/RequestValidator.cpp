#include "cli/validations/RequestValidator.hpp"

#include "cli/Settings.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/Languages.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/transforms/tools/SuffixLangParser.hpp"
#include "cli/validations/PrintTools.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>

namespace cli::validations {
namespace {

namespace unicode = platform::unicode;

constexpr std::string_view kInherited = "inherited";
constexpr std::string_view kAnyLanguage = "xx";

std::string documentationAddress() {
  return std::string(settings::kDocumentationUrl) + "/upload#existing-translations";
}

std::string adviceLines() {
  return "\nRead more information about uploading existing translations: " + documentationAddress() +
         "\nIf you are sure that your configuration is correct, you can force upload by --force option.\n";
}

std::string typeKey(std::string_view type) {
  std::string key = unicode::toLowerCase(type);
  return key == "pot" ? "po" : key;
}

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

std::string duplicateKey(const models::UploadFile &file) {
  return joinKey({typeKey(file), file.file, file.path, file.buildType, file.module, file.library, file.productFlavors});
}

std::string sourceKey(const models::UploadFile &file) {
  const std::vector<std::string> flavors = unicode::split(file.productFlavors, " ");
  return joinKey({typeKey(file), file.file, file.path, file.module, file.library,
                  tools::createAndroidFlavoredFolder(flavors, file.buildType)});
}

std::string sourceKey(const models::DownloadFile &file) {
  return joinKey({typeKey(file), file.file, file.path, file.module, file.library,
                  tools::createAndroidFlavoredFolder(file.productFlavors, file.buildType)});
}

std::string shownLanguage(const std::string &lang) {
  return lang == kInherited ? "app's source language (inherited)" : lang;
}

/// A list that keeps the first insertion of each value, in insertion order.
template <typename T> class OrderedSet {
public:
  void add(const T &value) {
    if (std::find(items_.begin(), items_.end(), value) == items_.end()) {
      items_.push_back(value);
    }
  }
  const std::vector<T> &items() const noexcept { return items_; }

private:
  std::vector<T> items_;
};

std::optional<RequestValidator::ValidationResult>
checkDuplicateLanguages(const std::vector<models::OutputFile> &batch) {
  std::vector<std::pair<std::string, OrderedSet<RequestValidator::LangAndFile>>> keys;
  std::map<std::string, std::size_t> keyIndex;
  for (const models::OutputFile &output : batch) {
    const std::string key = duplicateKey(output.data);
    auto [found, inserted] = keyIndex.emplace(key, keys.size());
    if (inserted) {
      keys.emplace_back(key, OrderedSet<RequestValidator::LangAndFile>());
    }
    keys[found->second].second.add(RequestValidator::LangAndFile{
        std::string(unicode::trim(unicode::toLowerCase(output.data.lang))), output.file->path(), output.data});
  }

  for (const auto &[key, files] : keys) {
    // Languages in order of first occurrence, each with its files in set order.
    std::vector<std::pair<std::string, std::vector<const RequestValidator::LangAndFile *>>> languages;
    for (const auto &file : files.items()) {
      auto group =
          std::find_if(languages.begin(), languages.end(), [&](const auto &entry) { return entry.first == file.lang; });
      if (group == languages.end()) {
        languages.emplace_back(file.lang, std::vector<const RequestValidator::LangAndFile *>{&file});
      } else {
        group->second.push_back(&file);
      }
    }
    const bool duplicated =
        std::any_of(languages.begin(), languages.end(), [](const auto &entry) { return entry.second.size() > 1; });
    if (!duplicated) {
      continue;
    }
    std::string message =
        "You are attempting to upload different files with the identical parameters and the same language.\n";
    for (const auto &[lang, group] : languages) {
      if (group.size() < 2) {
        continue;
      }
      message += "\nFor: (" +
                 PrintTools::getFileConfig(group.front()->uploadFile, WithLang::No, WithGroupAndFeatures::Yes) + ")\n";
      for (const RequestValidator::LangAndFile *file : group) {
        message += " - Language: " + shownLanguage(file->lang) + "; File: " + file->fullPath + "\n";
      }
    }
    message += "\nSet the correct language using `lang` parameter for your files in `upload` section.";
    message += adviceLines();
    return RequestValidator::ValidationResult{false, std::move(message)};
  }
  return std::nullopt;
}

std::optional<RequestValidator::ValidationResult> checkMissingSources(const std::vector<models::OutputFile> &batch,
                                                                      const models::DownloadResponse &project) {
  const std::string base = RequestValidator::normalizeLanguage(project.baseLang);
  const auto isSource = [&](const std::string &normalized) {
    return normalized == base || normalized == kInherited || normalized == kAnyLanguage;
  };

  std::unordered_set<std::string> sourceKeys;
  OrderedSet<std::string> batchSources;
  OrderedSet<std::string> serviceSources;
  for (const models::OutputFile &output : batch) {
    if (isSource(RequestValidator::normalizeLanguage(output.data.lang))) {
      sourceKeys.insert(sourceKey(output.data));
      batchSources.add(PrintTools::getFileConfig(output.data, WithLang::No, WithGroupAndFeatures::No));
    }
  }
  for (const models::DownloadFile &file : project.files) {
    if (isSource(RequestValidator::normalizeLanguage(file.language, file.region, file.script))) {
      sourceKeys.insert(sourceKey(file));
      serviceSources.add(PrintTools::getFileConfig(file, WithLang::No));
    }
  }

  const auto missing = std::find_if(batch.begin(), batch.end(), [&](const models::OutputFile &output) {
    return !sourceKeys.contains(sourceKey(output.data));
  });
  if (missing == batch.end()) {
    return std::nullopt;
  }
  std::string message = "You are attempting to upload a translation without source language for given parameters.\n";
  message += "\nProblem detected for: (" +
             PrintTools::getFileConfig(missing->data, WithLang::Yes, WithGroupAndFeatures::Yes) + ")\n";
  if (!batchSources.items().empty()) {
    message += "\nKnown source language files in the current upload batch:\n";
    for (const std::string &description : batchSources.items()) {
      message += " - (" + description + ")\n";
    }
  }
  if (!serviceSources.items().empty()) {
    message += "\nKnown source language files already uploaded to server:\n";
    for (const std::string &description : serviceSources.items()) {
      message += " - (" + description + ")\n";
    }
  }
  message += "\nLinking translations requires the same parameters `file`, `path`, `type` and others.";
  message += adviceLines();
  return RequestValidator::ValidationResult{false, std::move(message)};
}

} // namespace

std::string RequestValidator::ValidationResult::toString() const {
  return std::string("ValidationResult(result=") + (result ? "true" : "false") + ", message=" + message + ")";
}

std::string RequestValidator::LangAndFile::toString() const {
  return "LangAndFile(lang=" + lang + ", fullPath=" + fullPath +
         ", uploadFile=" + tools::records::toString(uploadFile) + ")";
}

RequestValidator::ValidationResult RequestValidator::validate(const std::vector<models::OutputFile> &batch,
                                                              const models::DownloadResponse &project) {
  if (auto failure = checkDuplicateLanguages(batch)) {
    return *failure;
  }
  if (auto failure = checkMissingSources(batch, project)) {
    return *failure;
  }
  return ValidationResult{true, ""};
}

std::string RequestValidator::normalizeLanguage(std::string_view code) {
  const std::string_view trimmed = unicode::trim(code);
  if (trimmed == kInherited || trimmed == kAnyLanguage) {
    return std::string(trimmed);
  }
  const std::string found = transforms::tools::SuffixLangParser::instance().extractLangFromFileName(trimmed);
  const std::vector<std::string> parts = unicode::split(found, "-");
  std::string region;
  std::string script;
  for (std::size_t index = 1; index < parts.size() && index < 3; ++index) {
    (unicode::length(parts[index]) == 4 ? script : region) = parts[index];
  }
  return normalizeLanguage(parts.front(), region, script);
}

std::string RequestValidator::normalizeLanguage(std::string_view language, std::string_view region,
                                                std::string_view script) {
  if (language == kInherited || language == kAnyLanguage) {
    return std::string(language);
  }
  return unicode::toLowerCase(tools::convertLang(unicode::trim(language), unicode::trim(region), unicode::trim(script),
                                                 "LL", "LL-RR", "LL-SCRP", "LL-SCRP-RR"));
}

} // namespace cli::validations
