/*
 * Gives a DetectResult its printed text form and a hash combining its five strings and its flag,
 * so results can be printed and kept in unordered containers.
 */
#include "cli/detector/DetectResult.hpp"

#include <functional>

namespace cli::detector {

std::string toString(const DetectResult &result) {
  return "DetectResult(language=" + result.language + ", region=" + result.region + ", script=" + result.script +
         ", path=" + result.path + ", file=" + result.file +
         ", authoritative=" + (result.authoritative ? "true" : "false") + ")";
}

std::ostream &operator<<(std::ostream &out, const DetectResult &result) { return out << toString(result); }

} // namespace cli::detector

std::size_t
std::hash<cli::detector::DetectResult>::operator()(const cli::detector::DetectResult &result) const noexcept {
  std::size_t value = 0;
  // Each field folds in as value * 31 plus its hash, so field order counts and equal strings in
  // different fields usually hash differently.
  for (const std::string *field : {&result.language, &result.region, &result.script, &result.path, &result.file}) {
    value = value * 31 + std::hash<std::string>{}(*field);
  }
  return value * 31 + std::hash<bool>{}(result.authoritative);
}
