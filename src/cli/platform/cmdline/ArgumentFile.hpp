#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cli::platform::cmdline {

/// The most bytes an argument file may hold; far beyond any real one, so that naming an endless source or a huge
/// file ends as a usage error instead of taking all memory. Readers notice it while reading.
inline constexpr std::uint64_t kMaxArgumentFileBytes = std::uint64_t{16} << 20;

// Splits the text of an argument file into words (syntax documented at parseAndRun()). Throws UsageError for an
// unclosed quote or a trailing backslash; the message names source.
std::vector<std::string> splitArgumentFile(std::string_view text, const std::string &source);

// Replaces every "@path" of args by the words of that file read through readFile, "@@text" by "@text"; a lone
// "@" and all other arguments are kept. Throws UsageError when a file cannot be read or split.
std::vector<std::string> expandArgumentFiles(const std::vector<std::string> &args,
                                             const std::function<std::string(const std::string &)> &readFile);

} // namespace cli::platform::cmdline
