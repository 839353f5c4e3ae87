/*
 * Hands the upload files element to wrapRules with the key name "pattern" and returns whatever it
 * produces.
 */
#include "cli/config/serializers/UploadFilesSerializer.hpp"

#include "cli/config/serializers/SerializerTools.hpp"

namespace cli::config::serializers {

tools::json::JsonElement UploadFilesSerializer::transformDeserialize(const tools::json::JsonElement &element) {
  return wrapRules(element, "pattern");
}

} // namespace cli::config::serializers
