#pragma once

#include "cli/models/DownloadFile.hpp"

#include <optional>
#include <string>
#include <string_view>

// Pieces shared by the listings that show the project's content-delivery links.
namespace cli::commands::impl::listing {

/// The content-delivery base address, always ending in "/"; a link is this base followed by a relative path.
std::string cdnBase();

/// The TypeScript metadata path of the JavaScript one: `jsPath` cut before its last ".js" (whole when it holds
/// none), followed by ".ts".
std::string typeScriptPath(std::string_view jsPath);

/// The ZIP path of the service file that a language entry with CDN path `cdnUri` belongs to: the first three
/// "/"-separated parts (empty parts count) joined with "/" and ".zip"; none when the path has fewer than four.
std::optional<std::string> zipPath(std::string_view cdnUri);

/// The entry's language code as listings show it: language, language-REGION, language-Script or
/// language-Script-REGION.
std::string languageCode(const models::DownloadFile &file);

/// Prints the separator line "-----" with an empty line before and after it.
void printSeparator();

/// Prints the closing notes on content-delivery data: separator, "Please note:" and three notes.
void printCdnNotes();

} // namespace cli::commands::impl::listing
