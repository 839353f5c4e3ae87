/*
 * Normalises the `transformations` key into an array of rule objects with split operation lists.
 * The object form {name: value} is first converted into rules named by their keys: an object value
 * gains a name member, an array value becomes operations, and a primitive becomes a one-item
 * operations list. Each rule object's operations, whether one text or an array, is then split at
 * "|" into separate untrimmed texts.
 */
#include "cli/config/serializers/TransformationsSerializer.hpp"

#include "cli/config/serializers/SerializerTools.hpp"
#include "cli/platform/Unicode.hpp"

namespace cli::config::serializers {

using tools::json::JsonArray;
using tools::json::JsonElement;
using tools::json::JsonObject;

namespace {

JsonElement ruleObject(const std::string &name, JsonElement operations) {
  JsonObject rule;
  rule.set("name", JsonElement::makeString(name));
  rule.set("operations", std::move(operations));
  return JsonElement::makeObject(std::move(rule));
}

// {name: rule, ...} as an array of rules, the key giving each rule its name.
JsonElement fromObjectForm(const JsonElement &element) {
  JsonArray rules;
  for (const auto &[name, value] : element.members()) {
    if (value.isObject()) {
      JsonElement rule = value;
      // The map key overwrites any name member the rule object already has.
      rule.set("name", JsonElement::makeString(name));
      rules.push_back(std::move(rule));
    } else if (value.isArray()) {
      rules.push_back(ruleObject(name, value));
    } else {
      const std::string text = value.isNull() ? std::string() : value.content();
      rules.push_back(ruleObject(name, JsonElement::makeArray({JsonElement::makeString(text)})));
    }
  }
  return JsonElement::makeArray(std::move(rules));
}

// Operations are split at "|" and never trimmed: spaces around a bar belong to the operations beside it.
JsonElement splitOperations(const JsonElement &operations) {
  JsonArray result;
  for (const JsonElement &operation : operations.items()) {
    // Objects and arrays inside an operations list are dropped, not kept.
    if (!isPrimitiveOrNull(operation)) {
      continue;
    }
    const std::string text = operation.isNull() ? std::string() : operation.content();
    for (const std::string &part : platform::unicode::split(text, "|")) {
      // Splitting comes before unescaping and nothing is trimmed, so "upper| trim%vbar%x" gives
      // ["upper", " trim|x"].
      result.push_back(JsonElement::makeString(platform::unicode::replaceAll(part, "%vbar%", "|")));
    }
  }
  return JsonElement::makeArray(std::move(result));
}

} // namespace

JsonElement TransformationsSerializer::transformDeserialize(const JsonElement &element) {
  // A lone primitive or null is not a rule list and is returned untouched.
  if (isPrimitiveOrNull(element)) {
    return element;
  }
  const JsonElement rules = element.isObject() ? fromObjectForm(element) : element;
  JsonArray result;
  for (const JsonElement &item : rules.items()) {
    JsonElement rule = item;
    if (rule.isObject()) {
      if (const JsonElement *operations = rule.get("operations"); operations && isPrimitiveOrNull(*operations)) {
        // A single operation text; null reads as the text "null" here, unlike in the object form.
        rule.set("operations", JsonElement::makeArray({JsonElement::makeString(primitiveText(*operations))}));
      }
      // This runs after the single-text case above, so a lone text is split too. Non-object items
      // and rules without operations pass unchanged.
      if (const JsonElement *operations = rule.get("operations"); operations && operations->isArray()) {
        rule.set("operations", splitOperations(*operations));
      }
    }
    result.push_back(std::move(rule));
  }
  return JsonElement::makeArray(std::move(result));
}

} // namespace cli::config::serializers
