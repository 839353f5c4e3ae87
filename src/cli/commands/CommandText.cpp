/*
 * Whitespace tests on option text, both using one set of six ASCII blank characters.
 */
#include "cli/commands/CommandText.hpp"

namespace cli::commands {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

} // namespace

bool isBlank(std::string_view text) { return text.find_first_not_of(kWhiteSpace) == std::string_view::npos; }

std::string_view trim(std::string_view text) {
  const auto begin = text.find_first_not_of(kWhiteSpace);
  if (begin == std::string_view::npos) {
    // Empty or all-blank input trims to an empty view.
    return {};
  }
  const auto end = text.find_last_not_of(kWhiteSpace);
  // For example, "  ab " gives begin 2 and end 3, so the length is 2.
  return text.substr(begin, end - begin + 1);
}

} // namespace cli::commands
