#pragma once

#include "cli/tools/json/JsonElement.hpp"

#include <string>
#include <string_view>

// Element helpers shared by the key normalisers. A "primitive" here is a string, number, boolean or null.
namespace cli::config::serializers {

/// True for strings, numbers, booleans and null.
bool isPrimitiveOrNull(const tools::json::JsonElement &element);

/// The text of a primitive: a string's characters, a literal as written, "null" for null.
std::string primitiveText(const tools::json::JsonElement &element);

/// An array of strings: `text` split at every `separator` (empty parts kept), each part trimmed.
tools::json::JsonElement splitTrimmed(std::string_view text, std::string_view separator);

/// The rule-list shapes of the upload and download files: a primitive becomes [{key: primitive}], an array
/// has its primitive items replaced by {key: item}, an object becomes [object]; the primitive is kept as it is
/// (a number stays a number).
tools::json::JsonElement wrapRules(const tools::json::JsonElement &element, const std::string &key);

} // namespace cli::config::serializers
