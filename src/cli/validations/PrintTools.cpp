#include "cli/validations/PrintTools.hpp"

#include "cli/tools/Languages.hpp"

#include <string_view>
#include <vector>

namespace cli::validations {
namespace {

constexpr std::string_view kInherited = "inherited";

std::string joinWithBlank(const std::vector<std::string> &items) {
  std::string text;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (index > 0) {
      text += ' ';
    }
    text += items[index];
  }
  return text;
}

} // namespace

std::string PrintTools::buildFileConfig(const std::function<void(ConfigStringBuilder &)> &block) {
  ConfigStringBuilder builder;
  block(builder);
  return builder.text();
}

std::string PrintTools::getFileConfig(const models::UploadFile &file, WithLang withLang,
                                      WithGroupAndFeatures withGroupAndFeatures) {
  return buildFileConfig([&](ConfigStringBuilder &builder) {
    if (withLang == WithLang::Yes) {
      builder.append("lang", file.lang == kInherited ? "app's source language (inherited)" : file.lang);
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
      builder.append("features", file.features ? joinWithBlank(*file.features) : "");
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
    builder.append("productFlavors", joinWithBlank(file.productFlavors));
    // A project file without types has no type to show; the item is left out like any blank value.
    builder.append("type", file.types.empty() ? "" : file.types.front());
  });
}

} // namespace cli::validations
