/*
 * Turns the files that the upload inputs found into the entries of an upload request, printing
 * what it does unless quiet. For each found file, in order, it detects a language from the parent
 * path and the name. It builds the transformer's variables from the automatic ones, with the
 * command-line parameters overriding them, and evaluates the input's conditions. It then runs the
 * input's properties through the transformer and checks the result. Kept files get consecutive
 * append ids from 1, matching the bundle records that follow the request record 0. Per file,
 * transform failures become UploadException, except auto-detection failures, which may be skipped.
 */
#include "cli/commands/impl/upload/UploadFilePreparer.hpp"

#include "cli/Printer.hpp"
#include "cli/commands/impl/upload/FolderScanner.hpp"
#include "cli/conditions/ConditionsManager.hpp"
#include "cli/detector/LanguageDetector.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/KeyedHash.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/Languages.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/transforms/TransformExceptions.hpp"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

namespace cli::commands::impl::upload {
namespace {

namespace unicode = platform::unicode;
using exceptions::UploadException;
using platform::io::MpFile;
using tools::PathStart;

// Stands in every text field of a failed detection; automaticVariables tells success from failure
// by comparing the detected path with it.
const std::string kMarker(transforms::kAutodetectFailureMarker);

// Compares addresses, not values, so equal strings still get a separator; no separator goes before
// the first item, and an empty list gives an empty string.
std::string join(const std::vector<std::string> &items, std::string_view separator) {
  std::string text;
  for (const auto &item : items) {
    if (&item != &items.front()) {
      text += separator;
    }
    text += item;
  }
  return text;
}

// Strips both slash kinds from both ends, e.g. "/res/values/" gives "res/values"; a text made only
// of separators gives an empty string.
std::string trimSeparators(std::string_view text) {
  const auto start = text.find_first_not_of("/\\");
  if (start == std::string_view::npos) {
    return {};
  }
  const auto end = text.find_last_not_of("/\\");
  return std::string(text.substr(start, end - start + 1));
}

// Blank with deprecateMissing unset prints "none"; "none" and "file" print as they stand; anything
// else, a blank value with deprecateMissing set included, prints "project".
std::string deprecateValue(const config::Upload &upload) {
  if (!upload.deprecateMissing && unicode::isBlank(upload.deprecate)) {
    return "none";
  }
  if (upload.deprecate == "none" || upload.deprecate == "file") {
    return upload.deprecate;
  }
  return "project";
}

// "all" in any case, e.g. "ALL", wins over the listed languages; an empty list prints "false".
std::string noSourceChangedValue(const std::vector<std::string> &languages) {
  if (languages.empty()) {
    return "false";
  }
  const bool all = std::any_of(languages.begin(), languages.end(),
                               [](const std::string &language) { return unicode::toLowerCase(language) == "all"; });
  return all ? "all languages" : join(languages, ", ");
}

std::string flag(bool value) { return value ? "true" : "false"; }

} // namespace

UploadFilePreparer::UploadFilePreparer(bool quiet, bool force, std::vector<std::string> groups,
                                       std::vector<std::string> params)
    : quiet_(quiet), force_(force), groups_(std::move(groups)), params_(std::move(params)) {}

void UploadFilePreparer::printParameters(const config::Upload &upload, const MpFile &baseFolder,
                                         std::int32_t appVersion) const {
  const LineColors &c = lineColors();
  const std::pair<const char *, std::string> rows[] = {
      {"deprecate missing:", deprecateValue(upload)},
      {"import as new:", flag(upload.importAsNew)},
      {"force current:", flag(upload.forceCurrent)},
      {"force source:", flag(upload.forceSource)},
      {"no source changed:", noSourceChangedValue(upload.noSourceChanged)},
      {"filter source:", flag(upload.filterSource)},
      {"app version:", std::to_string(appVersion)},
      {"groups:", groups_.empty() ? std::string("(default only)") : join(groups_, " ")},
      {"folder:", baseFolder.path()},
  };
  lineInfo("Parameters:", {"mt"});
  for (const auto &[label, value] : rows) {
    line(platform::LineText("  - ") + c.MAGENTA + label + c.RESET + " " + value);
  }
  line("Processing files...", {"mt", "mb"});
}

detector::DetectResult UploadFilePreparer::detectFileLanguage(const MpFile &file) {
  const auto &detector = detector::LanguageDetector::instance();
  // The parent path is asked with false and the name with true; when both answer, the path's
  // result wins only if it is authoritative, otherwise the name's result is taken.
  const std::optional<detector::DetectResult> byPath = detector.detectLanguage(file.parent(), false);
  const std::optional<detector::DetectResult> byName = detector.detectLanguage(file.name(), true);
  std::optional<detector::DetectResult> chosen;
  if (byPath && byName) {
    chosen = byPath->authoritative ? byPath : byName;
  } else {
    chosen = byPath ? byPath : byName;
  }
  if (!chosen) {
    // Region and script stay empty, and the result is not authoritative.
    return detector::DetectResult{kMarker, "", "", kMarker, kMarker, false};
  }
  // A result that left path or file blank takes the file's own parent or name. Then the path loses
  // its separators and a leading "./", e.g. "./values-de/" gives "./values-de" and then
  // "values-de", while "." becomes empty.
  detector::DetectResult result = *chosen;
  if (unicode::isBlank(result.path)) {
    result.path = file.parent();
  }
  if (unicode::isBlank(result.file)) {
    result.file = file.name();
  }
  result.path = trimSeparators(result.path);
  if (result.path == ".") {
    result.path.clear();
  } else if (result.path.starts_with("./")) {
    result.path.erase(0, 2);
  }
  return result;
}

std::map<std::string, std::string> UploadFilePreparer::automaticVariables(const MpFile &file,
                                                                          const detector::DetectResult &detected) {
  // Every path value is cleaned with its start stripped. When detection failed,
  // autodetectFileWithFallback falls back to the file's own name, whereas autodetectFile holds the
  // marker.
  return {
      {"file", tools::cleanPath(file.name(), PathStart::Strip)},
      {"path", tools::cleanPath(file.parent(), PathStart::Strip)},
      {"fullPath", tools::cleanPath(file.path(), PathStart::Strip)},
      {"autodetectSuccess", detected.path == kMarker ? "false" : "true"},
      {"autodetectPath", tools::cleanPath(detected.path, PathStart::Strip)},
      {"autodetectFile", tools::cleanPath(detected.file, PathStart::Strip)},
      {"autodetectFileWithFallback", detected.file == kMarker ? tools::cleanPath(file.name(), PathStart::Strip)
                                                              : tools::cleanPath(detected.file, PathStart::Strip)},
      {"autodetectLang",
       tools::convertLang(detected.language, detected.region, detected.script, "LL", "LL-RR", "LL-SCRP", "LL-SCRP-RR")},
  };
}

std::string UploadFilePreparer::process(transforms::Transformer &transformer, std::string_view property,
                                        const std::string &value) {
  // The four transform failures below pass unchanged, so the caller sees their own type;
  // preprocessFilesAndPrintInfo catches the auto-detection one to skip a file.
  try {
    return transformer.process(value);
  } catch (const transforms::TransformAutodetectFailureException &) {
    throw;
  } catch (const transforms::TransformUnknownVariableException &) {
    throw;
  } catch (const transforms::TransformUnknownOperationException &) {
    throw;
  } catch (const transforms::TransformCyclicReferenceException &) {
    throw;
  } catch (const transforms::TransformOperationFailedException &failure) {
    throw UploadException(platform::LineText("Error occurred while processing `") + property +
                          "`:" + std::string(28, ' ') + "\nOperation `" + failure.name + "` failed with `" +
                          failure.reason + "` for command line: `" + failure.operation + "`");
  } catch (const std::bad_alloc &) {
    throw;
  } catch (...) {
    throw UploadException(platform::LineText("Error occurred while processing `") + property + "`.");
  }
}

// Blank values are left out whole. A comma goes before a pair only once the builder holds text
// that is not blank.
void UploadFilePreparer::append(platform::LineText &builder, std::string_view key, std::string_view value) {
  if (unicode::isBlank(value)) {
    return;
  }
  if (!unicode::isBlank(builder.str())) {
    builder += ", ";
  }
  const LineColors &c = lineColors();
  builder += c.MAGENTA;
  builder += key;
  builder += ": ";
  builder += c.RESET;
  builder += value;
}

std::vector<models::OutputFile>
UploadFilePreparer::preprocessFilesAndPrintInfo(const config::Config &config, const MpFile &baseFolder,
                                                std::int32_t appVersion,
                                                const std::vector<models::FoundFile> &found) const {
  const config::Upload &upload = config.upload;
  // Many lines follow in a row with no wait for the service, so they need not be flushed one by one.
  const OutputBatch batch;
  if (!quiet_) {
    printParameters(upload, baseFolder, appVersion);
  }
  // The parameters are printed first, so even a run with nothing found shows them.
  if (found.empty()) {
    if (!quiet_) {
      lineWarn("No files found.", {"mt", "mb"});
    }
    throw exceptions::NothingToUploadException();
  }

  const LineColors &c = lineColors();
  // Parsed once for all files; its entries override automatic variables of the same name at the
  // copy into each file's variables.
  const auto parameters = config::Config::parameterMap(params_);
  std::vector<models::OutputFile> result;
  // Every path of a kept file is recorded here, so a second entry for the same file is caught.
  platform::KeyedSet<std::string> takenPaths;
  takenPaths.reserve(found.size());
  result.reserve(found.size());
  // Advanced only when a file is kept, so skipped files leave no gaps: of three found files with
  // the second skipped, the others get ids 1 and 2.
  std::int32_t appendId = 1;
  for (const models::FoundFile &foundFile : found) {
    const MpFile &file = *foundFile.file;
    const config::UploadInput &rule = foundFile.data;
    if (!quiet_) {
      line(platform::LineText(c.CYAN) + FolderScanner::relativePath(file.path(), baseFolder.path().size()) + c.RESET,
           {"mt"});
    }
    const detector::DetectResult detected = detectFileLanguage(file);
    std::map<std::string, std::string> variables = automaticVariables(file, detected);
    for (const auto &[name, value] : parameters) {
      variables[name] = value;
    }
    transforms::Transformer transformer(config.transformations, std::move(variables), "upload");
    // A file whose conditions fail is dropped before any of its properties is transformed, so its
    // transforms cannot fail the upload.
    if (!conditions::ConditionsManager::evalute(transformer, rule.conditions)) {
      if (!quiet_) {
        lineInfo("Skipping; conditions are not satisfied.", {"mb"});
      }
      continue;
    }

    try {
      models::UploadFile entry;
      entry.appendId = appendId;
      // An input's own type and features, when set, replace the section's whole; blank features
      // are dropped from either list.
      entry.type = rule.type ? *rule.type : upload.type;
      std::vector<std::string> features;
      for (const std::string &feature : rule.features ? *rule.features : upload.features) {
        if (!unicode::isBlank(feature)) {
          features.push_back(feature);
        }
      }
      entry.features = features;
      entry.lang = process(transformer, "lang", rule.lang);
      entry.group = rule.group;
      entry.buildType = process(transformer, "buildType", rule.buildType);
      entry.productFlavors = process(transformer, "productFlavors", rule.productFlavors);
      entry.module = process(transformer, "module", rule.module);
      entry.library = process(transformer, "library", rule.library);
      // The path and file are cleaned both before the transformer sees them and after, so a value
      // the transformer produces is stripped at its start too.
      entry.path = tools::cleanPath(process(transformer, "path", tools::cleanPath(rule.path, PathStart::Strip)),
                                    PathStart::Strip);
      entry.file = tools::cleanPath(process(transformer, "file", tools::cleanPath(rule.file, PathStart::Strip)),
                                    PathStart::Strip);
      entry.remap = rule.remap;

      if (!quiet_) {
        platform::LineText info;
        append(info, "path", entry.path);
        append(info, "file", entry.file);
        append(info, "lang", entry.lang);
        append(info, "module", entry.module);
        append(info, "library", entry.library);
        append(info, "buildType", entry.buildType);
        append(info, "productFlavors", entry.productFlavors);
        append(info, "group", rule.group);
        append(info, "type", *entry.type);
        if (rule.remap) {
          append(info, "remap.type", rule.remap->type);
          append(info, "remap.nest", rule.remap->nest.value_or(""));
          append(info, "remap.flatten", rule.remap->flatten.value_or(""));
          append(info, "remap.plural", rule.remap->plural.value_or(""));
          append(info, "remap.array", rule.remap->array.value_or(""));
        }
        append(info, "features", join(features, " "));
        line(platform::LineText("(") + info + ")", {"mb"});
      }

      // The check comes after the entry's details are printed, so the duplicate shows in the
      // output before the error. With force the duplicate is kept, and the path stays recorded
      // either way.
      if (!takenPaths.insert(file.path()).second && !force_) {
        throw UploadException(platform::LineText("File `") + file.path() +
                              "` is contained multiple times! Probably, it's contained in more groups.");
      }
      // Checked in this order, so an empty lang is reported before an empty type.
      if (unicode::isBlank(entry.lang)) {
        throw UploadException("The lang property cannot be empty.");
      }
      if (unicode::isBlank(*entry.type)) {
        throw UploadException("The type property cannot be empty - please define type for the file.");
      }
      if (entry.lang == "unknown") {
        throw UploadException("The lang property cannot be `unknown`.");
      }
      result.push_back(models::OutputFile{foundFile.file, std::move(entry), foundFile.link});
      ++appendId;
    } catch (const transforms::TransformAutodetectFailureException &) {
      if (!upload.skipFailedAutodetection) {
        throw;
      }
      if (!quiet_) {
        lineInfo("Skipping; the auto-detection has failed.", {"mb"});
      }
    }
  }
  return result;
}

} // namespace cli::commands::impl::upload
