/*
 * Normalises the noSourceChanged key into an array of language names. Yes/no words map to ["all"]
 * or [], and any other text is split at commas. Array items are trimmed, and non-primitive items
 * are skipped. Empty entries are dropped in both forms.
 */
#include "cli/config/serializers/NoSourceChangedSerializer.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::config::serializers {

using tools::json::JsonArray;
using tools::json::JsonElement;
namespace unicode = platform::unicode;

namespace {

JsonElement allLanguages() { return JsonElement::makeArray({JsonElement::makeString("all")}); }

} // namespace

JsonElement NoSourceChangedSerializer::transformDeserialize(const JsonElement &element) {
  if (element.isPrimitive()) {
    const std::string lower = unicode::toLowerCase(element.content());
    if (lower == "true" || lower == "yes" || lower == "y") {
      return allLanguages();
    }
    if (lower == "false" || lower == "no" || lower == "n") {
      return JsonElement::makeArray();
    }
    JsonArray languages;
    // A blank text yields [] without splitting. For example, "de, ,fr" gives ["de", "fr"].
    if (!unicode::isBlank(element.content())) {
      for (const std::string &part : unicode::split(element.content(), ",")) {
        const std::string_view language = unicode::trim(part);
        if (!language.empty()) {
          languages.push_back(JsonElement::makeString(std::string(language)));
        }
      }
    }
    return JsonElement::makeArray(std::move(languages));
  }
  if (element.isArray()) {
    JsonArray languages;
    for (const JsonElement &item : element.items()) {
      // Yes/no words inside an array are not mapped, so ["yes"] stays ["yes"].
      if (item.isPrimitive()) {
        const std::string_view language = unicode::trim(item.content());
        if (!language.empty()) {
          languages.push_back(JsonElement::makeString(std::string(language)));
        }
      }
    }
    return JsonElement::makeArray(std::move(languages));
  }
  // Null is returned as it is instead of becoming an empty list.
  return element; // null and objects
}

} // namespace cli::config::serializers
