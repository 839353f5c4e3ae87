/*
 * Delegates to wrapRules with the key "output", so "x.json" becomes [{"output": "x.json"}].
 */
#include "cli/config/serializers/DownloadFilesSerializer.hpp"

#include "cli/config/serializers/SerializerTools.hpp"

namespace cli::config::serializers {

tools::json::JsonElement DownloadFilesSerializer::transformDeserialize(const tools::json::JsonElement &element) {
  return wrapRules(element, "output");
}

} // namespace cli::config::serializers
