#include "cli/tools/records/IntKeyMap.hpp"

#include "cli/tools/json/JsonException.hpp"

#include <charconv>

namespace cli::tools::records::detail {

std::int32_t intKeyOf(const std::string &name, const DecodePath &path) {
  std::int32_t key = 0;
  const char *first = name.data();
  const char *last = name.data() + name.size();
  // from_chars refuses a leading "+" and white space, and reports a value outside the 32-bit range.
  auto [end, error] = std::from_chars(first, last, key);
  if (name.empty() || error != std::errc() || end != last) {
    const std::string where = path.text();
    throw json::JsonException("Unexpected JSON key" + (where.empty() ? std::string() : " at " + where) +
                              ": expected a 32-bit integer, found '" + name + "'.");
  }
  return key;
}

} // namespace cli::tools::records::detail
