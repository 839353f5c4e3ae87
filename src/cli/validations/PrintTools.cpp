#include "cli/validations/PrintTools.hpp"

#include "cli/tools/Languages.hpp"
#include "cli/tools/Strings.hpp"

namespace cli::validations {

std::string PrintTools::shownLanguage(const std::string &lang) {
  return lang == "inherited" ? "app's source language (inherited)" : lang;
}

std::string PrintTools::buildFileConfig(const std::function<void(ConfigStringBuilder &)> &block) {
  ConfigStringBuilder builder;
  block(builder);
  return builder.text();
}

std::string PrintTools::getFileConfig(const models::UploadFile &file, WithLang withLang,
                                      WithGroupAndFeatures withGroupAndFeatures) {
  return buildFileConfig([&](ConfigStringBuilder &builder) {
    if (withLang == WithLang::Yes) {
      builder.append("lang", shownLanguage(file.lang));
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
    builder.append("type", file.type.value_or(""));
    if (withGroupAndFeatures == WithGroupAndFeatures::Yes) {
      builder.append("features", file.features ? tools::joined(*file.features) : "");
    }
  });
}

std::string PrintTools::getFileConfig(const models::DownloadFile &file, WithLang withLang) {
  return buildFileConfig([&](ConfigStringBuilder &builder) {
    if (withLang == WithLang::Yes) {
      builder.append(
          "lang", tools::convertLang(file.language, file.region, file.script, "LL", "LL-RR", "LL-SCRP", "LL-SCRP-RR"));
    }
    builder.append("path", file.path);
    builder.append("file", file.file);
    builder.append("module", file.module);
    builder.append("library", file.library);
    builder.append("buildType", file.buildType);
    builder.append("productFlavors", tools::joined(file.productFlavors));
    // A project file without types has no type to show; the item is left out like any blank value.
    builder.append("type", file.types.empty() ? "" : file.types.front());
  });
}

} // namespace cli::validations
