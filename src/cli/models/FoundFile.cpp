/*
 * Gives FoundFile a text form and a hash that agrees with its equality: file identity plus rule
 * value, with link left out of both.
 */
#include "cli/models/FoundFile.hpp"

#include <functional>

namespace cli::models {

std::string FoundFile::toString() const {
  // A null file prints as "null".
  return "FoundFile(file=" + (file ? file->toString() : std::string("null")) +
         ", data=" + tools::records::toString(data) + ")";
}

std::int32_t FoundFile::hashCode() const {
  // Keeps the low 32 bits of the pointer's hash.
  const auto identity = static_cast<std::uint32_t>(std::hash<const platform::io::MpFile *>{}(file.get()));
  return tools::records::combineHash(static_cast<std::int32_t>(identity), tools::records::hashCode(data));
}

} // namespace cli::models
