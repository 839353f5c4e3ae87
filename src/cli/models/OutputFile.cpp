/*
 * Hash and text form for OutputFile, both built from the identity of the file pointer and from the
 * entry.
 */
#include "cli/models/OutputFile.hpp"

#include <functional>

namespace cli::models {

std::int32_t OutputFile::hash() const {
  // Narrows the pointer hash straight to 32 bits; link takes no part in it.
  const auto identity = static_cast<std::int32_t>(std::hash<const void *>{}(file.get()));
  return tools::records::combineHash(identity, tools::records::hashCode(data));
}

std::string OutputFile::toString() const {
  return "OutputFile(file=" + (file ? file->toString() : std::string("null")) +
         ", data=" + tools::records::toString(data) + ")";
}

} // namespace cli::models
