#pragma once

#include "cli/models/DownloadFile.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/tools/MetadataGenerator.hpp"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace cli::commands::impl::download {

/// The file's language code as the download shows and compares it: "LL", "LL-RR", "LL-SCRP" or "LL-SCRP-RR".
std::string languageCode(const models::DownloadFile &file);

/// True when the file's language is on `excluded`, as language code or in the form "LL_RR#SCRP". Unless
/// `quiet`, the skip is reported: every time with `alwaysReport`, else once per language code in `reported`,
/// to which the code is added in any case.
bool skipExcludedLang(const std::vector<std::string> &excluded, const models::DownloadFile &file,
                      std::set<std::string> &reported, bool alwaysReport, bool quiet);

/// The entries to write for `file`, one per target language: its alias (or its own language), then its
/// expansions, each once; an entry of the file's own language is the file itself, any other a copy in that
/// language without names, with language id -1 and no plural rule. Throws DownloadException "Invalid language
/// code `<code>`." for a code that cannot be decoded.
std::vector<models::DownloadFile> processAliasesAndExpansions(const tools::LanguageAliases &aliases,
                                                              const tools::LanguageExpansions &expansions,
                                                              const models::DownloadFile &file);

/// Prints the header block of a downloaded or converted file: separator, "<prefix>: <file> [<code>]" and the
/// file's non-blank details, then an empty line unless one was just written.
void printFile(const platform::LineText &prefix, const models::DownloadFile &file);

} // namespace cli::commands::impl::download
