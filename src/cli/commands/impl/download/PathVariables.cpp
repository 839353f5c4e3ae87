/*
 * Builds the ordered variable map that download path templates draw from. It holds the file's path
 * pieces, its metadata, its language in several platform spellings and finally the -p parameters.
 * Helpers trim slashes, cut the last extension and render a language through one of the fixed
 * template sets.
 */
#include "cli/commands/impl/download/PathVariables.hpp"

#include "cli/config/Config.hpp"
#include "cli/tools/Languages.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Strings.hpp"

namespace cli::commands::impl::download {
namespace {

// Empty or all-slash text gives "". Example: "/res/values/" becomes "res/values".
std::string trimSlashes(std::string_view text) {
  const std::string_view::size_type start = text.find_first_not_of('/');
  if (start == std::string_view::npos) {
    return "";
  }
  const std::string_view::size_type end = text.find_last_not_of('/');
  return std::string(text.substr(start, end - start + 1));
}

// Cuts at the last dot, so "a.b.json" gives "a.b" and ".env" gives "". Text without a dot is
// returned whole.
std::string beforeLastDot(std::string_view text) {
  const std::string_view::size_type dot = text.rfind('.');
  return std::string(dot == std::string_view::npos ? text : text.substr(0, dot));
}

// One of the language forms: the four templates for neither, region only, script only, both.
struct LangForm {
  const char *plain;
  const char *region;
  const char *script;
  const char *both;
};

std::string render(const models::DownloadFile &file, const LangForm &form) {
  return tools::convertLang(file.language, file.region, file.script, form.plain, form.region, form.script, form.both);
}

// Each form hands convertLang the template for a bare language, with region, with script, and with
// both. kFormE prefixes even a bare language with "b+".
constexpr LangForm kFormA{"LL", "LL-RR", "LL-SCRP", "LL-SCRP-RR"};
constexpr LangForm kFormB{"LL", "LL_RR", "LL-SCRP", "LL-SCRP_RR"};
// kFormC ignores the script: a script-only language renders as "LL", and region plus script
// renders as "LL-rRR".
constexpr LangForm kFormC{"LL", "LL-rRR", "LL", "LL-rRR"};
constexpr LangForm kFormD{"LL", "LL-rRR", "b+LL+SCRP", "b+LL+SCRP+RR"};
constexpr LangForm kFormE{"b+LL", "b+LL+RR", "b+LL+SCRP", "b+LL+SCRP+RR"};
constexpr LangForm kFormF{"LL", "LL_RR", "LL_SCRP", "LL_RR_SCRP"};
constexpr LangForm kFormG{"LL", "LL_RR", "LL_SCRP", "LL_SCRP_RR"};
constexpr LangForm kFormH{"LL", "LL-RR", "LL-SCRP", "LL-RR-SCRP"};

} // namespace

Variables fileToVariables(const models::DownloadFile &file, std::string_view sourceLang,
                          const std::vector<std::string> &params) {
  const std::string path = trimSlashes(file.path);
  const std::string name = trimSlashes(file.file);
  // The dot is searched in the untrimmed file name. fileExt is what follows the last dot, for
  // example "xml" from "strings.xml", and is "" when there is no dot.
  const std::string::size_type dot = file.file.rfind('.');

  std::vector<std::string> flavors;
  for (const std::string &flavor : file.productFlavors) {
    // A flavour written "dimension:name" contributes only name; one without a colon is kept whole.
    const std::string::size_type colon = flavor.find(':');
    flavors.push_back(colon == std::string::npos ? flavor : flavor.substr(colon + 1));
  }
  const std::string formA = render(file, kFormA);

  Variables variables;
  variables.set("path", path);
  variables.set("file", file.file);
  variables.set("fileWithoutExt", beforeLastDot(file.file));
  variables.set("fileExt", dot == std::string::npos ? "" : file.file.substr(dot + 1));
  // Trimming again covers an empty path. Path "" and name "en.json" would give "/en.json" and end
  // up as "en.json".
  variables.set("fullPath", trimSlashes(path + "/" + name));
  variables.set("fullPathWithoutExt", trimSlashes(path + "/" + beforeLastDot(name)));
  variables.set("groups", tools::joined(file.groups));
  variables.set("module", file.module);
  variables.set("library", file.library);
  variables.set("buildType", file.buildType);
  variables.set("types", tools::joined(file.types));
  variables.set("productFlavors", tools::joined(flavors));
  variables.set("languageCode", file.language);
  variables.set("regionCode", file.region);
  variables.set("scriptCode", file.script);
  variables.set("langName", file.langName);
  variables.set("langNameEn", file.langNameEn);
  variables.set("langRtl", file.langRtl ? "true" : "false");
  // This is -1 for entries copied into an alias or expansion language by
  // processAliasesAndExpansions.
  variables.set("langParlentoId", std::to_string(file.langParlentoId));
  variables.set("sourceLang", std::string(sourceLang));
  // lang, language and langLsrDash all come from kFormA, with script before region, so they always
  // hold the same text.
  variables.set("lang", formA);
  variables.set("language", formA);
  variables.set("langIosStrings", render(file, kFormB));
  variables.set("langAndroidResNoScript", render(file, kFormC));
  variables.set("langAndroidRes", render(file, kFormD));
  variables.set("langAndroidBcp", render(file, kFormE));
  // Lrs places region before script and Lsr places script before region, as kFormF and kFormG
  // differ only in their last template.
  variables.set("langLrsUnderscore", render(file, kFormF));
  variables.set("langLsrUnderscore", render(file, kFormG));
  variables.set("langLrsDash", render(file, kFormH));
  variables.set("langLsrDash", formA);
  variables.set("iosLprojFolder", formA + ".lproj");
  variables.set("androidFlavoredFolder", tools::createAndroidFlavoredFolder(file.productFlavors, file.buildType));

  // Parameters are applied after every built-in variable, so a parameter with the same name wins.
  // Config::parameterMap decides how each -p entry splits into key and value.
  for (const auto &[key, value] : config::Config::parameterMap(params)) {
    variables.set(key, value);
  }
  return variables;
}

} // namespace cli::commands::impl::download
