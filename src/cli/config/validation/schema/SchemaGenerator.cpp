/*
 * Turns the configuration validation model into the text of a JSON Schema draft-07 document.
 * generateSchema first adds a "$schema" string property and then calls processToSchema.
 * processToSchema groups each level's children by key and passes lone nodes to processSingle and
 * same-key groups to processAlternatives, and both recurse into array items and object members.
 * Alternatives that need a named schema go through toDefinition, which removes duplicates by
 * fingerprint in the per-call State; those entries become the document's "definitions". An array
 * error sets State's errorFlag, and generateSchema then returns no text.
 */
#include "cli/config/validation/schema/SchemaGenerator.hpp"

#include "cli/Printer.hpp"
#include "cli/Settings.hpp"
#include "cli/config/validation/VArray.hpp"
#include "cli/config/validation/VBool.hpp"
#include "cli/config/validation/VInt.hpp"
#include "cli/config/validation/VObject.hpp"
#include "cli/config/validation/VString.hpp"
#include "cli/config/validation/ValidationModel.hpp"
#include "cli/config/validation/schema/Schema.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Regex.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Strings.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <algorithm>

namespace cli::config::validation::schema {

namespace {

using tools::json::JsonElement;
using tools::json::JsonObject;
using PropertyMap = SchemaGenerator::PropertyMap;
using Path = SchemaGenerator::Path;

// Each element's "$id" is this prefix plus its path joined with "/", so the path {"upload",
// "subtype"} gives "#/properties/upload/subtype".
constexpr std::string_view kIdPrefix = "#/properties/";
// Every "$ref" that toDefinition returns is this prefix plus the definition's name.
constexpr std::string_view kDefinitionPrefix = "#/definitions/";
constexpr std::string_view kDraft07 = "http://json-schema.org/draft-07/schema";
constexpr std::string_view kDocumentDescription = "Schema definition for Parlento CLI configuration file.";

// Returns a copy, so each sibling extends the same parent path on its own.
Path childPath(const Path &path, const std::string &name) {
  Path result = path;
  result.push_back(name);
  return result;
}

// A text set to blank or whitespace counts as absent here, so it is left out of the output.
// warnMissing, however, only checks has_value and so does not warn about it.
bool isPresent(const std::optional<std::string> &text) { return text && !platform::unicode::isBlank(*text); }

// Copies each member with set, so a key that repeats in the map goes through set again.
JsonElement toObject(const PropertyMap &map) {
  JsonObject members;
  for (const auto &[key, value] : map) {
    members.set(key, value);
  }
  return JsonElement::makeObject(std::move(members));
}

PropertyMap toMap(const JsonElement &object) {
  PropertyMap map;
  for (const auto &[key, value] : object.members()) {
    map.set(key, value);
  }
  return map;
}

// The JSON type name of a node's class; none for a class the schema cannot describe.
std::optional<std::string> typeName(const VBase &node) {
  if (dynamic_cast<const VString *>(&node) != nullptr) {
    return "string";
  }
  // Integers are described as JSON "number", the same name that processSingle writes for VInt.
  if (dynamic_cast<const VInt *>(&node) != nullptr) {
    return "number";
  }
  if (dynamic_cast<const VBool *>(&node) != nullptr) {
    return "boolean";
  }
  if (dynamic_cast<const VArray *>(&node) != nullptr) {
    return "array";
  }
  if (dynamic_cast<const VObject *>(&node) != nullptr) {
    return "object";
  }
  return std::nullopt;
}

struct Texts {
  std::optional<std::string> title;
  std::optional<std::string> description;
};

// Uses the same cast order as typeName. A class outside the five gives two empty texts, which then
// count as missing.
Texts textsOf(const VBase &node) {
  if (const auto *string = dynamic_cast<const VString *>(&node)) {
    return {string->title(), string->description()};
  }
  if (const auto *integer = dynamic_cast<const VInt *>(&node)) {
    return {integer->title(), integer->description()};
  }
  if (const auto *boolean = dynamic_cast<const VBool *>(&node)) {
    return {boolean->title(), boolean->description()};
  }
  if (const auto *array = dynamic_cast<const VArray *>(&node)) {
    return {array->title(), array->description()};
  }
  if (const auto *object = dynamic_cast<const VObject *>(&node)) {
    return {object->title(), object->description()};
  }
  return {};
}

// processToSchema renames wildcard keys to "subtype", and "*" is also accepted, so wildcard
// entries never trigger a warning about a missing title or description.
void warnMissing(const Path &fullPath, const std::string &name, bool titleMissing, bool descriptionMissing) {
  if (name == "subtype" || name == "*") {
    return;
  }
  if (titleMissing) {
    lineWarn(platform::LineText("Title for `") + tools::joined(fullPath, "->") + "` is missing.");
  }
  if (descriptionMissing) {
    lineWarn(platform::LineText("Description for `") + tools::joined(fullPath, "->") + "` is missing.");
  }
}

// "$id" and "type": the members that every element's object starts with.
PropertyMap head(const Path &fullPath, const JsonElement &type) {
  PropertyMap result;
  // For the path {"a", "b"}, this gives the "$id" "#/properties/a/b".
  result.set("$id", JsonElement::makeString(std::string(kIdPrefix) + tools::joined(fullPath, "/")));
  result.set("type", type);
  return result;
}

void addTexts(PropertyMap &object, const Texts &texts) {
  // The description is set before the title. A text is skipped unless isPresent accepts it.
  if (isPresent(texts.description)) {
    object.set("description", JsonElement::makeString(*texts.description));
  }
  if (isPresent(texts.title)) {
    object.set("title", JsonElement::makeString(*texts.title));
  }
}

// Called only for array and object nodes. If the node is not a VContainer, the reference
// dynamic_cast throws std::bad_cast.
const std::vector<std::shared_ptr<VBase>> &childrenOf(const VBase &node) {
  return dynamic_cast<const VContainer &>(node).children();
}

// Code-unit order of UTF-16, which differs from the byte order of UTF-8 for characters above U+FFFF.
std::u16string utf16(std::string_view text) {
  std::u16string result;
  for (char32_t character : platform::unicode::decode(text)) {
    // Characters above U+FFFF become a surrogate pair. For example, U+1F600 gives the offset
    // 0xF600, the high unit 0xD800 + 0x3D = 0xD83D and the low unit 0xDC00 + 0x200 = 0xDE00.
    if (character >= 0x10000) {
      const char32_t offset = character - 0x10000;
      result.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
      result.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    } else {
      result.push_back(static_cast<char16_t>(character));
    }
  }
  return result;
}

// Generation continues after this call, so every array error gets reported. The flag then makes
// generateSchema return no text.
void arrayError(const Path &fullPath, const platform::LineText &problem, SchemaGenerator::State &state) {
  lineError(platform::LineText("Array (`") + tools::joined(fullPath, "/") + "`) items must " + problem);
  state.errorFlag = true;
}

} // namespace

// Record description of a definition: its name in the "definitions" member and its schema data,
// both required.
const tools::records::RecordDescription<SchemaGenerator::Definition> &SchemaGenerator::Definition::description() {
  using tools::records::kRequired;
  static const auto description = tools::records::RecordDescription<Definition>(
                                      "Definition", "cli.config.validation.schema.SchemaGenerator.Definition")
                                      .field("name", &Definition::name, kRequired)
                                      .field("data", &Definition::data, kRequired);
  return description;
}

SchemaGenerator::SchemaGenerator() {
  JsonElement types = JsonElement::makeArray();
  // Allows any key that starts with "$" to hold a value of any of these five JSON types. Both the
  // root and every object node that has properties reuse this value.
  for (const char *type : {"string", "array", "object", "number", "boolean"}) {
    types.push(JsonElement::makeString(type));
  }
  JsonElement anyType = JsonElement::makeObject();
  anyType.set("type", std::move(types));
  patternProperties_ = JsonElement::makeObject();
  patternProperties_.set("^\\$.*$", std::move(anyType));
  // Local fallback list for the enum id "uploadDeprecate". resolveEnumType uses it only when the
  // caller's lists lack that id.
  localEnums_.set("uploadDeprecate", {"file", "project", "none"});
}

const SchemaGenerator &SchemaGenerator::instance() {
  // Function-local static: one shared generator, built on the first call in a thread-safe way.
  static const SchemaGenerator generator;
  return generator;
}

std::optional<std::string> SchemaGenerator::generateSchema(const EnumLists &enums) const {
  // Uses the children of the configuration root from the calling thread's model.
  return generateSchema(ValidationModel::instance().configValidation()->children(), enums);
}

std::optional<std::string> SchemaGenerator::generateSchema(const std::vector<std::shared_ptr<VBase>> &children,
                                                           const EnumLists &enums) const {
  // State lives for one call only, so definitions, names and counters never carry over from one
  // run to the next.
  State state;
  PropertyMap rootProperties;
  // The empty path gives this property the "$id" "#/properties/$schema". It is added before the
  // model's children, so it comes first in the root properties.
  stringProperty(rootProperties, {}, "$schema", std::string(settings::kSchemaUrl), "Schema",
                 std::string(kDocumentDescription), {});
  processToSchema(children, enums, state, {}, rootProperties);
  // Checked only after the whole tree is processed, so every error has already been printed.
  if (state.errorFlag) {
    lineError("Errors occurred during schema generation. Cannot continue.", {"mt"});
    return std::nullopt;
  }

  Schema document;
  document.schema = kDraft07;
  document.id = settings::kSchemaUrl;
  document.type = "object";
  document.title = "Parlento CLI schema";
  document.description = kDocumentDescription;
  document.additionalProperties = false;
  document.properties = std::move(rootProperties);
  // Definitions are written in the iteration order of fingerprintToDefinition. Each one is keyed
  // by the name that toDefinition picked.
  for (const auto &[fingerprint, definition] : state.fingerprintToDefinition) {
    document.definitions.set(definition.name, definition.data);
  }
  document.patternProperties = patternProperties_;

  tools::JsonSettings settings;
  settings.pretty = true;
  std::string text = tools::records::toJson(document, settings);
  static const platform::Regex emptyArray(R"(\[\s*\])");
  static const platform::Regex emptyObject(R"(\{\s*\})");
  // The pretty printer's output can put whitespace inside empty brackets; these replacements turn
  // any "[" or "{" followed only by whitespace and then its closing bracket into "[]" or "{}".
  text = emptyArray.replaceAllLiteral(text, "[]");
  return emptyObject.replaceAllLiteral(text, "{}");
}

void SchemaGenerator::processToSchema(const std::vector<std::shared_ptr<VBase>> &children, const EnumLists &enums,
                                      State &state, const Path &path, PropertyMap &out) const {
  // Groups keep the order in which their keys first appear. Several nodes under one key mean the
  // value may take any of several shapes.
  std::vector<std::pair<std::string, std::vector<const VBase *>>> groups;
  for (const auto &child : children) {
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const auto &candidate) { return candidate.first == child->key(); });
    if (group == groups.end()) {
      groups.emplace_back(child->key(), std::vector<const VBase *>{child.get()});
    } else {
      group->second.push_back(child.get());
    }
  }
  for (const auto &[key, nodes] : groups) {
    // The wildcard "*" is written as "subtype", which is why later checks accept either name.
    const std::string name = key == "*" ? "subtype" : key;
    if (nodes.size() == 1) {
      processSingle(*nodes.front(), enums, state, path, name, out);
    } else {
      processAlternatives(nodes, enums, state, path, name, out);
    }
  }
}

// Applies the same item rules as processSingle's array branch, but returns nothing instead of
// stopping the caller, so processAlternatives can skip that choice.
std::optional<JsonElement> SchemaGenerator::arrayItems(const VBase &node, const EnumLists &enums, State &state,
                                                       const Path &fullPath) const {
  PropertyMap itemMap;
  processToSchema(childrenOf(node), enums, state, fullPath, itemMap);
  // The children must form exactly one key group, the wildcard. That group may itself hold
  // alternatives.
  if (itemMap.size() != 1) {
    arrayError(fullPath, "have exactly one item.", state);
    return std::nullopt;
  }
  const std::string &member = itemMap.entries().front().first;
  if (member != "*" && member != "subtype") {
    arrayError(fullPath, "have subtype (`*`) definition.", state);
    return std::nullopt;
  }
  // Drops the item's own "$id", because items are not a named property.
  return firstWithRemovedId(itemMap);
}

PropertyMap SchemaGenerator::objectProperties(const VBase &node, const EnumLists &enums, State &state,
                                              const Path &fullPath) const {
  PropertyMap memberMap;
  // Builds every child into memberMap first, so warnings from the children come before this node's
  // own warning.
  processToSchema(childrenOf(node), enums, state, fullPath, memberMap);
  PropertyMap properties;
  if (memberMap.size() == 1 && memberMap.entries().front().first == "subtype") {
    // An object of wildcard entries only: the entries' own properties describe it.
    const JsonElement &only = memberMap.entries().front().second;
    // If the wildcard entry has no "properties" object, for example when it is a string, the
    // result stays empty and the caller marks the object as open.
    const JsonElement *nested = only.get("properties");
    if (nested != nullptr && nested->isObject()) {
      properties = toMap(*nested);
    }
  } else {
    properties = memberMap;
  }
  // withRemovedId leaves out only a member keyed "$id" at this level. toMap then turns the object
  // back into a map.
  return toMap(withRemovedId(properties));
}

void SchemaGenerator::processSingle(const VBase &node, const EnumLists &enums, State &state, const Path &path,
                                    const std::string &name, PropertyMap &out) const {
  const Path fullPath = childPath(path, name);
  const Texts texts = textsOf(node);
  // Only an unset text counts as missing for the warning. A blank one is not warned about, but
  // addTexts still leaves it out.
  const bool titleMissing = !texts.title.has_value();
  const bool descriptionMissing = !texts.description.has_value();

  if (const auto *string = dynamic_cast<const VString *>(&node)) {
    // stringProperty does its own warning and enum merging, so this branch does nothing else.
    stringProperty(out, path, name, string->defaultValue(), string->title(), string->description(),
                   resolveEnumType(enums, string->enumType()));
    return;
  }
  if (const auto *integer = dynamic_cast<const VInt *>(&node)) {
    warnMissing(fullPath, name, titleMissing, descriptionMissing);
    PropertyMap object = head(fullPath, JsonElement::makeString("number"));
    // A default is written only when the model sets one, widened to int64 for the JSON number.
    if (integer->defaultValue()) {
      object.set("default", JsonElement::makeNumber(static_cast<std::int64_t>(*integer->defaultValue())));
    }
    addTexts(object, texts);
    out.set(name, toObject(object));
    return;
  }
  if (const auto *boolean = dynamic_cast<const VBool *>(&node)) {
    warnMissing(fullPath, name, titleMissing, descriptionMissing);
    PropertyMap object = head(fullPath, JsonElement::makeString("boolean"));
    if (boolean->defaultValue()) {
      object.set("default", JsonElement::makeBool(*boolean->defaultValue()));
    }
    addTexts(object, texts);
    out.set(name, toObject(object));
    return;
  }
  if (dynamic_cast<const VArray *>(&node) != nullptr) {
    PropertyMap itemMap;
    // The items are built before the warning, so any warnings from the children are printed first.
    processToSchema(childrenOf(node), enums, state, fullPath, itemMap);
    warnMissing(fullPath, name, titleMissing, descriptionMissing);
    // On error, nothing is added to `out` for this key, and the flag stops generation later.
    if (itemMap.size() != 1) {
      arrayError(fullPath, "have exactly one item.", state);
      return;
    }
    const std::string &member = itemMap.entries().front().first;
    if (member != "*" && member != "subtype") {
      arrayError(fullPath, "have subtype (`*`) definition.", state);
      return;
    }
    PropertyMap object = head(fullPath, JsonElement::makeString("array"));
    addTexts(object, texts);
    object.set("items", *firstWithRemovedId(itemMap));
    out.set(name, toObject(object));
    return;
  }
  if (dynamic_cast<const VObject *>(&node) != nullptr) {
    const PropertyMap properties = objectProperties(node, enums, state, fullPath);
    warnMissing(fullPath, name, titleMissing, descriptionMissing);
    PropertyMap object = head(fullPath, JsonElement::makeString("object"));
    addTexts(object, texts);
    // With no properties, the object accepts any members. With properties, it is closed except for
    // keys that patternProperties_ allows, those starting with "$".
    if (properties.empty()) {
      object.set("additionalProperties", JsonElement::makeBool(true));
    } else {
      object.set("properties", toObject(properties));
      object.set("additionalProperties", JsonElement::makeBool(false));
      object.set("patternProperties", patternProperties_);
    }
    out.set(name, toObject(object));
    return;
  }
  // Only prints a line: the error flag stays unset, and this key is left out of the schema.
  line(platform::LineText("Unknown type for `") + tools::joined(fullPath, ".") + "`!");
}

void SchemaGenerator::processAlternatives(const std::vector<const VBase *> &group, const EnumLists &enums, State &state,
                                          const Path &path, const std::string &name, PropertyMap &out) const {
  const Path fullPath = childPath(path, name);
  Texts found;
  std::vector<std::string> typeNames;
  JsonElement choices = JsonElement::makeArray();

  for (const VBase *node : group) {
    const std::optional<std::string> type = typeName(*node);
    // Nodes of a class that has no JSON type name give neither a type nor a choice.
    if (!type) {
      continue;
    }
    // Type names are kept once each, in first-seen order. String, string, array gives ["string",
    // "array"].
    if (std::find(typeNames.begin(), typeNames.end(), *type) == typeNames.end()) {
      typeNames.push_back(*type);
    }
    const Texts texts = textsOf(*node);
    // The first non-blank title and description among the alternatives are used for the whole
    // property.
    if (!found.title && isPresent(texts.title)) {
      found.title = texts.title;
    }
    if (!found.description && isPresent(texts.description)) {
      found.description = texts.description;
    }

    PropertyMap choice;
    // Boolean and number choices carry only their type, with no default or texts.
    if (dynamic_cast<const VBool *>(node) != nullptr || dynamic_cast<const VInt *>(node) != nullptr) {
      choice.set("type", JsonElement::makeString(*type));
    } else if (const auto *string = dynamic_cast<const VString *>(node)) {
      PropertyMap schema;
      schema.set("type", JsonElement::makeString("string"));
      for (const auto &[key, value] : resolveEnumType(enums, string->enumType())) {
        schema.set(key, value);
      }
      // Size 1 means no enum was resolved, so {"type":"string"} is placed inline. With an enum,
      // the choice becomes a reference to a definition named after the key.
      if (schema.size() == 1) {
        choice = schema;
      } else {
        choice.set("$ref", JsonElement::makeString(toDefinition(schema, name, state)));
      }
    } else if (dynamic_cast<const VArray *>(node) != nullptr) {
      const std::optional<JsonElement> items = arrayItems(*node, enums, state, fullPath);
      if (!items) {
        // An array that fails the item rules is left out of "anyOf". The error has already been
        // flagged.
        continue;
      }
      choice.set("type", JsonElement::makeString("array"));
      // Items that are only {"type": ...} are placed inline. Anything richer goes into a
      // definition.
      if (items->object().size() == 1 && items->object().contains("type")) {
        choice.set("items", *items);
      } else {
        JsonElement reference = JsonElement::makeObject();
        reference.set("$ref", JsonElement::makeString(toDefinition(toMap(*items), name, state)));
        choice.set("items", std::move(reference));
      }
    } else {
      const PropertyMap properties = objectProperties(*node, enums, state, fullPath);
      PropertyMap object;
      object.set("type", JsonElement::makeString("object"));
      if (!properties.empty()) {
        object.set("properties", toObject(properties));
      }
      // Set to true exactly when there are no properties, matching the open-object rule in
      // processSingle.
      object.set("additionalProperties", JsonElement::makeBool(properties.empty()));
      if (!properties.empty()) {
        object.set("patternProperties", patternProperties_);
      }
      // Object choices always go through a definition, so identical shapes are shared.
      choice.set("$ref", JsonElement::makeString(toDefinition(object, name, state)));
    }
    choices.push(toObject(choice));
  }

  // The warning is based on the texts found across all alternatives, so one titled alternative is
  // enough.
  warnMissing(fullPath, name, !found.title.has_value(), !found.description.has_value());
  JsonElement types = JsonElement::makeArray();
  for (const std::string &type : typeNames) {
    types.push(JsonElement::makeString(type));
  }
  // Here "type" is an array of the collected names, whereas a single node gets a plain string.
  PropertyMap object = head(fullPath, types);
  addTexts(object, found);
  object.set("anyOf", std::move(choices));
  out.set(name, toObject(object));
}

void SchemaGenerator::stringProperty(PropertyMap &out, const Path &path, const std::string &name,
                                     const std::optional<std::string> &defaultValue,
                                     const std::optional<std::string> &title,
                                     const std::optional<std::string> &description,
                                     const PropertyMap &enumMembers) const {
  const Path fullPath = childPath(path, name);
  warnMissing(fullPath, name, !title.has_value(), !description.has_value());
  PropertyMap object = head(fullPath, JsonElement::makeString("string"));
  if (defaultValue) {
    object.set("default", JsonElement::makeString(*defaultValue));
  }
  addTexts(object, Texts{title, description});
  // The enum members from resolveEnumType come after the texts.
  for (const auto &[key, value] : enumMembers) {
    object.set(key, value);
  }
  out.set(name, toObject(object));
}

std::string SchemaGenerator::toDefinition(const PropertyMap &schema, const std::string &name, State &state) const {
  // "$id" members are stripped from nested objects so that equal shapes reached from different
  // paths get one fingerprint.
  PropertyMap data = removeIds(schema);
  const std::string fingerprint = fingerPrint(data);
  // The first fingerprint seen for a name claims the plain name. Different shapes that come later
  // under that name get a suffix from nameCounters.
  if (!state.nameToFingerprint.contains(name)) {
    state.nameToFingerprint.set(name, fingerprint);
  }
  std::string nameToUse = name;
  // For the key "items", a first shape is named "items" and a second, different shape "items_1".
  // The counter goes up on every call whose fingerprint differs from the first one.
  if (*state.nameToFingerprint.find(name) != fingerprint) {
    const std::int32_t *counter = state.nameCounters.find(name);
    const std::int32_t next = (counter != nullptr ? *counter : 0) + 1;
    state.nameCounters.set(name, next);
    nameToUse = name + "_" + std::to_string(next);
  }
  // An identical shape reuses the name it got first, even when it is reached under another key.
  // The name picked above is then unused.
  const Definition *existing = state.fingerprintToDefinition.find(fingerprint);
  if (existing == nullptr) {
    state.fingerprintToDefinition.set(fingerprint, Definition{nameToUse, std::move(data)});
    existing = state.fingerprintToDefinition.find(fingerprint);
  }
  return std::string(kDefinitionPrefix) + existing->name;
}

PropertyMap SchemaGenerator::resolveEnumType(const EnumLists &enums, const std::optional<std::string> &enumType) const {
  PropertyMap result;
  // With no enum id, the map is empty, and callers treat the value as a plain string.
  if (!enumType) {
    return result;
  }
  // The service's list replaces a local list of the same id.
  const std::vector<std::string> *values = enums.find(*enumType);
  if (values == nullptr) {
    values = localEnums_.find(*enumType);
  }
  // An id found in neither the caller's lists nor the local ones adds no enum and raises no error.
  if (values == nullptr) {
    return result;
  }
  JsonElement array = JsonElement::makeArray();
  for (const std::string &value : *values) {
    array.push(JsonElement::makeString(value));
  }
  result.set("enum", std::move(array));
  return result;
}

// Builds a canonical text for a map that does not depend on key order. Arrays become maps keyed by
// index, objects recurse, and scalars become "key=json". For example,
// {"type":"string","enum":["a"]} gives enum=[0="a"],type="string".
std::string SchemaGenerator::fingerPrint(const PropertyMap &map) {
  std::vector<std::string> texts;
  for (const auto &[key, value] : map) {
    if (value.isArray()) {
      PropertyMap positions;
      const auto &items = value.items();
      for (std::size_t index = 0; index < items.size(); ++index) {
        positions.set(std::to_string(index), items[index]);
      }
      texts.push_back(key + "=[" + fingerPrint(positions) + "]");
    } else if (value.isObject()) {
      texts.push_back(key + "={" + fingerPrint(toMap(value)) + "}");
    } else if (key != "$id") {
      texts.push_back(key + "=" + tools::json::JsonWriter::write(value));
    }
  }
  // Sorted by UTF-16 code units rather than UTF-8 bytes (see utf16). Index keys sort as text, so
  // "10" comes before "2".
  std::vector<std::pair<std::u16string, std::string>> ordered;
  ordered.reserve(texts.size());
  for (std::string &text : texts) {
    ordered.emplace_back(utf16(text), std::move(text));
  }
  std::sort(ordered.begin(), ordered.end(),
            [](const auto &left, const auto &right) { return left.first < right.first; });
  std::string result;
  for (std::size_t index = 0; index < ordered.size(); ++index) {
    if (index > 0) {
      result += ',';
    }
    result += ordered[index].second;
  }
  return result;
}

// Drops "$id" members of nested objects at any depth, including inside arrays. A "$id" key of the
// map itself is kept.
PropertyMap SchemaGenerator::removeIds(const PropertyMap &map) {
  PropertyMap result;
  for (const auto &[key, value] : map) {
    if (value.isArray()) {
      result.set(key, removeIdsFromArray(value));
    } else if (value.isObject()) {
      result.set(key, removeIdsFromObject(value));
    } else {
      result.set(key, value);
    }
  }
  return result;
}

JsonElement SchemaGenerator::removeIdsFromObject(const JsonElement &object) {
  PropertyMap members;
  for (const auto &[key, value] : object.members()) {
    if (key != "$id") {
      members.set(key, value);
    }
  }
  return toObject(removeIds(members));
}

JsonElement SchemaGenerator::removeIdsFromArray(const JsonElement &array) {
  JsonElement result = JsonElement::makeArray();
  for (const JsonElement &item : array.items()) {
    if (item.isArray()) {
      result.push(removeIdsFromArray(item));
    } else if (item.isObject()) {
      result.push(removeIdsFromObject(item));
    } else {
      result.push(item);
    }
  }
  return result;
}

// Leaves out only a top-level "$id". Nested members are copied unchanged.
JsonElement SchemaGenerator::withRemovedId(const PropertyMap &map) {
  JsonObject members;
  for (const auto &[key, value] : map) {
    if (key != "$id") {
      members.set(key, value);
    }
  }
  return JsonElement::makeObject(std::move(members));
}

// Takes only the value of the first entry. It returns nothing for an absent or empty map or a
// non-object first value, and it keeps nested ids.
std::optional<JsonElement> SchemaGenerator::firstWithRemovedId(const std::optional<PropertyMap> &map) {
  if (!map || map->empty()) {
    return std::nullopt;
  }
  const JsonElement &first = map->entries().front().second;
  if (!first.isObject()) {
    return std::nullopt;
  }
  JsonObject members;
  for (const auto &[key, value] : first.members()) {
    if (key != "$id") {
      members.set(key, value);
    }
  }
  return JsonElement::makeObject(std::move(members));
}

} // namespace cli::config::validation::schema
