#pragma once

#include "cli/config/validation/VBase.hpp"
#include "cli/tools/json/JsonElement.hpp"
#include "cli/tools/records/OrderedMap.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli::config::validation::schema {

/// Turns the configuration model into the text of a draft-07 JSON Schema. Warnings about missing titles and
/// descriptions and errors in the model are printed while the model is walked, so they come before the
/// document. Stateless apart from its two constants; every generation keeps its own State.
class SchemaGenerator {
public:
  /// Members of a JSON object in insertion order, which is the printed order.
  using PropertyMap = tools::records::OrderedMap<tools::json::JsonElement>;
  /// Allowed-value lists by enumeration id.
  using EnumLists = tools::records::OrderedMap<std::vector<std::string>>;
  /// The names of the groups from the document root down to a container.
  using Path = std::vector<std::string>;

  /// A sub-schema written once under "definitions" and referred to by "#/definitions/<name>".
  struct Definition {
    std::string name;
    PropertyMap data;

    bool operator==(const Definition &) const = default;
    static const tools::records::RecordDescription<Definition> &description();
  };

  /// What one generation shares between its steps.
  struct State {
    /// Set when an array cannot be described; the generation then produces no document.
    bool errorFlag = false;
    /// The fingerprint of the first content requested under each definition name.
    tools::records::OrderedMap<std::string> nameToFingerprint;
    /// How many suffixes each definition name has handed out.
    tools::records::OrderedMap<std::int32_t> nameCounters;
    /// One definition per distinct content, in creation order.
    tools::records::OrderedMap<Definition> fingerprintToDefinition;
  };

  /// The process-wide generator.
  static const SchemaGenerator &instance();

  /// The document for the configuration model, with the allowed values of `enums` (which win over the local
  /// lists). After a model error it prints "Errors occurred during schema generation. Cannot continue." and
  /// returns none.
  std::optional<std::string> generateSchema(const EnumLists &enums) const;
  /// The same for a model whose root holds `children`.
  std::optional<std::string> generateSchema(const std::vector<std::shared_ptr<VBase>> &children,
                                            const EnumLists &enums) const;

  /// Adds to `out` one member per group of `children` (children that share a key are alternatives of one
  /// member), in model order; `path` is the path of the container that holds them.
  void processToSchema(const std::vector<std::shared_ptr<VBase>> &children, const EnumLists &enums, State &state,
                       const Path &path, PropertyMap &out) const;

  /// Adds under `name` the string property with its identifier, the default (when given), the description and
  /// title (when not blank) and then `enumMembers`; warns about a missing title or description.
  void stringProperty(PropertyMap &out, const Path &path, const std::string &name,
                      const std::optional<std::string> &defaultValue, const std::optional<std::string> &title,
                      const std::optional<std::string> &description, const PropertyMap &enumMembers) const;

  /// Stores `schema` (without its "$id" members) as a definition named after `name`, shared with every equal
  /// content, and returns its reference "#/definitions/<name>".
  std::string toDefinition(const PropertyMap &schema, const std::string &name, State &state) const;

  /// The member "enum" with the allowed values of `enumType`, or nothing when it has no list.
  PropertyMap resolveEnumType(const EnumLists &enums, const std::optional<std::string> &enumType) const;

  /// The one-member object that lets every key starting with "$" hold any kind of value.
  const tools::json::JsonElement &patternProperties() const noexcept { return patternProperties_; }
  /// The allowed-value lists known without the service.
  const EnumLists &localEnums() const noexcept { return localEnums_; }

  /// A canonical text of `map` that ignores the order of object members and every "$id" primitive, but not the
  /// order of array items.
  static std::string fingerPrint(const PropertyMap &map);
  /// `map` with "$id" removed from every object below it (the map's own "$id" member stays).
  static PropertyMap removeIds(const PropertyMap &map);
  /// `object` without its "$id" member and with every nested one removed.
  static tools::json::JsonElement removeIdsFromObject(const tools::json::JsonElement &object);
  /// `array` with "$id" removed from every object in it.
  static tools::json::JsonElement removeIdsFromArray(const tools::json::JsonElement &array);
  /// The members of `map` but "$id", as a JSON object.
  static tools::json::JsonElement withRemovedId(const PropertyMap &map);
  /// The first value of `map` without its own "$id" member when that value is an object, else none.
  static std::optional<tools::json::JsonElement> firstWithRemovedId(const std::optional<PropertyMap> &map);

private:
  SchemaGenerator();

  void processSingle(const VBase &node, const EnumLists &enums, State &state, const Path &path, const std::string &name,
                     PropertyMap &out) const;
  void processAlternatives(const std::vector<const VBase *> &group, const EnumLists &enums, State &state,
                           const Path &path, const std::string &name, PropertyMap &out) const;
  std::optional<tools::json::JsonElement> arrayItems(const VBase &node, const EnumLists &enums, State &state,
                                                     const Path &fullPath) const;
  PropertyMap objectProperties(const VBase &node, const EnumLists &enums, State &state, const Path &fullPath) const;

  tools::json::JsonElement patternProperties_;
  EnumLists localEnums_;
};

} // namespace cli::config::validation::schema
