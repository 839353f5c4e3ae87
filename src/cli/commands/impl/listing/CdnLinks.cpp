/*
 * Builds the pieces that listings use to show content-delivery links: the base address from
 * settings, the TypeScript and ZIP paths derived from a file path, an entry's language code, and
 * the closing separator and notes.
 */
#include "cli/commands/impl/listing/CdnLinks.hpp"

#include "cli/Printer.hpp"
#include "cli/Settings.hpp"
#include "cli/tools/Languages.hpp"

namespace cli::commands::impl::listing {

std::string cdnBase() { return std::string(settings::kCdnBaseUrl); }

std::string typeScriptPath(std::string_view jsPath) {
  // With no ".js" present, rfind gives npos and substr keeps the whole path, so "meta/x" and
  // "meta/x.js" both become "meta/x.ts".
  const std::size_t extension = jsPath.rfind(".js");
  return std::string(jsPath.substr(0, extension)) + ".ts";
}

std::optional<std::string> zipPath(std::string_view cdnUri) {
  std::size_t end = 0;
  // Each pass searches just past the previous "/": for "a/b/c/d.json" end moves to 1, 3, then 5,
  // giving "a/b/c.zip".
  for (int slashes = 0; slashes < 3; ++slashes) {
    end = cdnUri.find('/', slashes == 0 ? 0 : end + 1);
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
  }
  return std::string(cdnUri.substr(0, end)) + ".zip";
}

std::string languageCode(const models::DownloadFile &file) {
  return tools::convertLang(file.language, file.region, file.script, "LL", "LL-RR", "LL-SCRP", "LL-SCRP-RR");
}

void printSeparator() { line("-----", {"mt", "mb"}); }

void printCdnNotes() {
  printSeparator();
  lineError("Please note:", {"mt"});
  line(" - data on CDN may be available with delays due to publishing and caching");
  line(" - data on CDN may not be available for projects published too long ago");
  line(" - CDN is paid feature; see Online Services in the Parlento marketplace");
}

} // namespace cli::commands::impl::listing
