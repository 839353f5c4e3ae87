/*
 * Builds the one-line descriptions of upload entries and project files used in validation
 * messages. Each description is produced by running a block on a fresh ConfigStringBuilder. That
 * builder joins "key=value" items with ", " and leaves out blank values, so an item whose source
 * is empty or absent disappears from the text. The WithLang and WithGroupAndFeatures switches
 * choose which optional items appear. The fixed append order decides the order of items in the
 * text.
 */
#include "cli/validations/PrintTools.hpp"

#include "cli/tools/Languages.hpp"
#include "cli/tools/Strings.hpp"

namespace cli::validations {

namespace {

// Returns a view into the caller's string, or into a literal for "inherited". The string must
// outlive the view; each caller here copies it before returning.
std::string_view languageShown(const std::string &lang) {
  return lang == "inherited" ? std::string_view("app's source language (inherited)") : std::string_view(lang);
}

} // namespace

platform::LineText PrintTools::shownLanguage(const std::string &lang) {
  return platform::LineText(languageShown(lang));
}

// The builder lives only for this call; its text is returned by value.
platform::LineText PrintTools::buildFileConfig(const std::function<void(ConfigStringBuilder &)> &block) {
  ConfigStringBuilder builder;
  block(builder);
  return builder.text();
}

platform::LineText PrintTools::getFileConfig(const models::UploadFile &file, WithLang withLang,
                                             WithGroupAndFeatures withGroupAndFeatures) {
  return buildFileConfig([&](ConfigStringBuilder &builder) {
    if (withLang == WithLang::Yes) {
      builder.append("lang", languageShown(file.lang));
    }
    builder.append("path", file.path);
    builder.append("file", file.file);
    builder.append("module", file.module);
    builder.append("library", file.library);
    builder.append("buildType", file.buildType);
    builder.append("productFlavors", file.productFlavors);
    if (withGroupAndFeatures == WithGroupAndFeatures::Yes) {
      builder.append("group", file.group);
    }
    // An absent type becomes an empty text, which the builder drops like any blank value.
    builder.append("type", file.type.value_or(""));
    if (withGroupAndFeatures == WithGroupAndFeatures::Yes) {
      // Features are joined into one value only when present; otherwise the empty text leaves the
      // item out.
      builder.append("features", file.features ? tools::joined(*file.features) : "");
    }
  });
}

platform::LineText PrintTools::getFileConfig(const models::DownloadFile &file, WithLang withLang) {
  return buildFileConfig([&](ConfigStringBuilder &builder) {
    if (withLang == WithLang::Yes) {
      // The language is assembled from the file's language, region and script parts using the four
      // patterns given to convertLang.
      builder.append(
          "lang", tools::convertLang(file.language, file.region, file.script, "LL", "LL-RR", "LL-SCRP", "LL-SCRP-RR"));
    }
    builder.append("path", file.path);
    builder.append("file", file.file);
    builder.append("module", file.module);
    builder.append("library", file.library);
    builder.append("buildType", file.buildType);
    // A project file holds its flavors as a list, so they are joined into one value; an upload
    // entry already holds them as one text.
    builder.append("productFlavors", tools::joined(file.productFlavors));
    // A project file without types has no type to show; the item is left out like any blank value.
    builder.append("type", file.types.empty() ? "" : file.types.front());
  });
}

} // namespace cli::validations
