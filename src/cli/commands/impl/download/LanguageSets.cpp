/*
 * Handles each downloaded file's language. languageCode gives the dash form used for display and
 * comparison. skipExcludedLang filters files against the exclusion list.
 * processAliasesAndExpansions fans one file out into entries for its alias and expansion
 * languages, and printFile writes each file's header block. A code that cannot be decoded becomes
 * a DownloadException that quotes it.
 */
#include "cli/commands/impl/download/LanguageSets.hpp"

#include "cli/Printer.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/StandardOutput.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/Languages.hpp"
#include "cli/tools/Strings.hpp"

#include <algorithm>

namespace cli::commands::impl::download {
namespace {

// Any std::exception from decodeLang is replaced by a DownloadException that names the code; the
// original message is not kept.
tools::DecodeLang decodeLangWithException(const std::string &code) {
  try {
    return tools::decodeLang(code);
  } catch (const std::exception &) {
    throw exceptions::DownloadException(platform::LineText("Invalid language code `") + code + "`.");
  }
}

// With always false a blank value is left out. With always true it prints as "(empty)". Blankness
// is judged by platform::unicode::isBlank.
void printNonEmpty(const platform::LineText &label, std::string_view value, bool always) {
  const bool blank = platform::unicode::isBlank(value);
  if (!always && blank) {
    return;
  }
  const LineColors &c = lineColors();
  line(" - " + c.MAGENTA + label + ":" + c.RESET + " " +
       (blank ? platform::LineText("(empty)") : platform::LineText(value)));
}

} // namespace

std::string languageCode(const models::DownloadFile &file) {
  return tools::convertLang(file.language, file.region, file.script, "LL", "LL-RR", "LL-SCRP", "LL-SCRP-RR");
}

bool skipExcludedLang(const std::vector<std::string> &excluded, const models::DownloadFile &file,
                      std::set<std::string> &reported, bool alwaysReport, bool quiet) {
  const std::string code = languageCode(file);
  // Both spellings are tried: for a file with region and script, that is the "LL-SCRP-RR" dash
  // form and the "LL_RR#SCRP" form, and a match on either skips the file.
  const std::string underscored =
      tools::convertLang(file.language, file.region, file.script, "LL", "LL_RR", "LL#SCRP", "LL_RR#SCRP");
  if (std::find(excluded.begin(), excluded.end(), code) == excluded.end() &&
      std::find(excluded.begin(), excluded.end(), underscored) == excluded.end()) {
    return false;
  }
  // The code is recorded even when quiet, so a later non-quiet call without alwaysReport stays
  // silent for it.
  if ((alwaysReport || !reported.contains(code)) && !quiet) {
    lineInfo(platform::LineText("Skipping excluded language `") + code + "`.");
  }
  reported.insert(code);
  return true;
}

std::vector<models::DownloadFile> processAliasesAndExpansions(const tools::LanguageAliases &aliases,
                                                              const tools::LanguageExpansions &expansions,
                                                              const models::DownloadFile &file) {
  const std::string code = languageCode(file);
  // own is decoded from the dash code so each target can be compared with it. An undecodable own
  // code throws before aliases are consulted.
  const tools::DecodeLang own = decodeLangWithException(code);
  const std::string *alias = aliases.find(code);
  // The alias, when present, takes the first slot in place of the own language. Expansions are
  // still looked up by the original code, not the alias.
  std::vector<tools::DecodeLang> targets{decodeLangWithException(alias ? *alias : code)};
  if (const std::vector<std::string> *expanded = expansions.find(code)) {
    for (const std::string &item : *expanded) {
      tools::DecodeLang target = decodeLangWithException(item);
      // Duplicates are dropped by DecodeLang equality, so an expansion equal to the alias adds no
      // second entry.
      if (std::find(targets.begin(), targets.end(), target) == targets.end()) {
        targets.push_back(std::move(target));
      }
    }
  }
  std::vector<models::DownloadFile> result;
  for (const tools::DecodeLang &target : targets) {
    // A target equal to own keeps the file untouched, including its names, id and plural rule.
    if (target == own) {
      result.push_back(file);
      continue;
    }
    models::DownloadFile copy = file;
    copy.language = target.language;
    copy.region = target.region;
    copy.script = target.script;
    // Names, id and plural rule belong to the original language, so the copy for another language
    // clears them.
    copy.langName.clear();
    copy.langNameEn.clear();
    copy.langParlentoId = -1;
    copy.langPluralJs.reset();
    result.push_back(std::move(copy));
  }
  return result;
}

void printFile(const platform::LineText &prefix, const models::DownloadFile &file) {
  const LineColors &c = lineColors();
  line("-----", {"mt", "mb"});
  line(prefix + ": " + c.BOLD + c.CYAN + file.file + c.RESET + " [" + languageCode(file) + "]");
  printNonEmpty("path", file.path, true);
  printNonEmpty("type", tools::joined(file.types), false);
  printNonEmpty("module", file.module, false);
  printNonEmpty("library", file.library, false);
  printNonEmpty("build type", file.buildType, false);
  printNonEmpty("product flavors", tools::joined(file.productFlavors), false);
  printNonEmpty("groups", tools::joined(file.groups), false);
  // wasBlank is shared printer state. When it is already set, no second empty line is written;
  // otherwise the newline is written directly, flushed, and the flag set.
  if (!wasBlank) {
    platform::StandardOutput::write("\n");
    platform::StandardOutput::flush();
    wasBlank = true;
  }
}

} // namespace cli::commands::impl::download
