#include "cli/config/ParameterSubstitution.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::config {

std::string substituteParameters(std::string_view text, const tools::records::OrderedMap<std::string> &params) {
  std::string result;
  result.reserve(text.size());
  // The first "}" at or after a position; kept between matches so that the whole scan stays linear even for
  // many "${" without a closing brace.
  std::size_t close = 0;
  std::size_t copiedUpTo = 0;
  std::size_t pos = 0;
  while (pos + 3 <= text.size()) {
    pos = text.find("${", pos);
    if (pos == std::string_view::npos) {
      break;
    }
    const std::size_t innerStart = pos + 2;
    if (close < innerStart) {
      close = text.find('}', innerStart);
      if (close == std::string_view::npos) {
        break; // no closing brace anywhere after: nothing further can match
      }
    }
    if (close == innerStart) {
      ++pos; // "${}" holds no name
      continue;
    }
    const std::string_view inner = text.substr(innerStart, close - innerStart);
    const std::size_t bar = inner.find('|');
    const std::string_view name = inner.substr(0, bar);
    const std::string_view fallback = bar == std::string_view::npos ? std::string_view() : inner.substr(bar + 1);
    const std::string *value = params.find(name);
    if (value != nullptr || !platform::unicode::isBlank(fallback)) {
      result.append(text.substr(copiedUpTo, pos - copiedUpTo));
      result.append(value != nullptr ? std::string_view(*value) : fallback);
      copiedUpTo = close + 1;
    }
    pos = close + 1;
  }
  result.append(text.substr(copiedUpTo));
  return result;
}

} // namespace cli::config
