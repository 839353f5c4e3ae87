#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cli::platform::cmdline {

// Splits the text of an argument file into words (syntax documented at parseAndRun()). Throws UsageError for an
// unclosed quote or a trailing backslash; the message names source.
std::vector<std::string> splitArgumentFile(std::string_view text, const std::string &source);

// Replaces every "@path" of args by the words of that file read through readFile, "@@text" by "@text"; a lone
// "@" and all other arguments are kept. Throws UsageError when a file cannot be read or split.
std::vector<std::string> expandArgumentFiles(const std::vector<std::string> &args,
                                             const std::function<std::string(const std::string &)> &readFile);

} // namespace cli::platform::cmdline
