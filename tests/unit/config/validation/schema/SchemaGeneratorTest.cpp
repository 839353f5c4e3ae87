/*
 * Exercises SchemaGenerator, which turns the children of a validation node tree into JSON Schema
 * text. Some tests call its parts directly: toDefinition with a State that collects shared
 * definitions, fingerPrint, resolveEnumType, the "$id" removal helpers and stringProperty. Others
 * build a model with root and run all of generateSchema through generate. The generator prints
 * missing texts and model errors to standard output, so output is captured with colours off and
 * compared as text. A run with any model error returns no document.
 */
#include "cli/config/validation/schema/SchemaGenerator.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Settings.hpp"
#include "cli/config/validation/VArray.hpp"
#include "cli/config/validation/VBool.hpp"
#include "cli/config/validation/VInt.hpp"
#include "cli/config/validation/VObject.hpp"
#include "cli/config/validation/Validation.hpp"
#include "cli/tools/JsonSettings.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace cli::config::validation::schema {
namespace schema_generator_test {

using tools::json::JsonElement;
using PropertyMap = SchemaGenerator::PropertyMap;

// Parses with the default JSON settings; used both for literal inputs and for the generated
// document.
JsonElement json(std::string_view text) { return tools::parse(text, tools::defaultJson()); }

// Copies the top-level members of a JSON object into a PropertyMap one by one, so tests can feed
// literal content to toDefinition and fingerPrint.
PropertyMap map(std::string_view text) {
  PropertyMap result;
  const JsonElement object = json(text);
  for (const auto &[key, value] : object.members()) {
    result.set(key, value);
  }
  return result;
}

// Writes an element back with default settings, which the expected strings show to be compact with
// no spaces, e.g. {"type":"string"}.
std::string compact(const JsonElement &element) { return tools::write(element, tools::defaultJson()); }

// Runs the generator on a model and keeps what it printed besides the document.
struct Generated {
  // Empty when generateSchema reported errors and produced no text.
  std::optional<std::string> document;
  std::string printed;
  // The parsed document; null when there is none.
  JsonElement tree;
};

// Only the root's children are passed to generateSchema, not the root node itself. The colour flag
// is restored right after capture and before parsing, so a parse failure can't leave the global
// changed for later tests.
Generated generate(const std::shared_ptr<VObject> &model, const SchemaGenerator::EnumLists &enums = {}) {
  const bool colours = GLOBAL_USE_COLORS;
  GLOBAL_USE_COLORS = false;
  testing::internal::CaptureStdout();
  Generated result;
  result.document = SchemaGenerator::instance().generateSchema(model->children(), enums);
  result.printed = testing::internal::GetCapturedStdout();
  GLOBAL_USE_COLORS = colours;
  // Parsing only when text came back leaves tree null for failing models; property must not be
  // called on such a result.
  if (result.document) {
    result.tree = json(*result.document);
  }
  return result;
}

std::string property(const Generated &generated, std::string_view name) {
  const JsonElement *value = generated.tree.get("properties")->get(name);
  return value == nullptr ? "<none>" : compact(*value);
}

// A node kind that the schema cannot describe.
class VOther : public VBase {
public:
  // Accepts any value and reports a kind name the generator does not handle, so the generator has
  // to skip it.
  explicit VOther(std::string key) : VBase(std::move(key), false) {}
  std::optional<std::string> validate(const std::string &, const JsonElement &, bool) const override {
    return std::nullopt;
  }
  std::string_view kindName() const override { return "other"; }
};

// Equal content returns the reference it got before, and new content under a taken name gets a
// numeric suffix. Across the calls a, b, a, b, c: a gets files, b gets files_1, the repeats reuse
// those, and c gets files_3, not files_2, although only two definitions are stored by then.
TEST(SchemaGenerator, toDefinitionNamesContentsAndNumbersDifferentOnes) {
  const SchemaGenerator &generator = SchemaGenerator::instance();
  SchemaGenerator::State state;
  const PropertyMap a = map(R"({"type":"string","enum":["a"]})");
  const PropertyMap b = map(R"({"type":"string","enum":["b"]})");
  const PropertyMap c = map(R"({"type":"string","enum":["c"]})");
  std::vector<std::string> references;
  for (const PropertyMap *content : {&a, &b, &a, &b, &c}) {
    references.push_back(generator.toDefinition(*content, "files", state));
  }
  EXPECT_EQ(references, (std::vector<std::string>{"#/definitions/files", "#/definitions/files_1", "#/definitions/files",
                                                  "#/definitions/files_1", "#/definitions/files_3"}));
  std::vector<std::string> names;
  // The expected names rely on fingerprintToDefinition iterating in insertion order.
  for (const auto &[fingerprint, definition] : state.fingerprintToDefinition) {
    names.push_back(definition.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"files", "files_1", "files_3"}));
}

TEST(SchemaGenerator, toDefinitionSharesEqualContentAcrossNames) {
  const SchemaGenerator &generator = SchemaGenerator::instance();
  SchemaGenerator::State state;
  // The two maps differ only in member order and in their nested "$id" values, so they fingerprint
  // alike and b is served a's definition. Different content asked for under b then gets b_1.
  const PropertyMap first = map(R"({"type":"object","properties":{"x":{"$id":"#/properties/a/x","type":"string"}}})");
  const PropertyMap reordered =
      map(R"({"properties":{"x":{"type":"string","$id":"#/properties/b/x"}},"type":"object"})");
  EXPECT_EQ(generator.toDefinition(first, "a", state), "#/definitions/a");
  EXPECT_EQ(generator.toDefinition(reordered, "b", state), "#/definitions/a");
  EXPECT_EQ(generator.toDefinition(map(R"({"type":"number"})"), "b", state), "#/definitions/b_1");
  ASSERT_EQ(state.fingerprintToDefinition.size(), 2U);
  // Stored definitions keep no "$id" at any depth.
  EXPECT_EQ(compact(SchemaGenerator::withRemovedId(state.fingerprintToDefinition.entries()[0].second.data)),
            R"({"type":"object","properties":{"x":{"type":"string"}}})");
}

// The canonical text sorts members by key and joins them as key=value with commas, and it drops
// "$id" at every depth. Numbers are kept as written (1.50), and strings are quoted with their
// escapes. Array elements are written as index=value and sorted by index as text, so 10 lands
// right after 0, while element order still counts: ["b","a"] differs from ["a","b"]. An empty
// object gives "".
TEST(SchemaGenerator, fingerPrintIsCanonical) {
  struct Row {
    const char *content;
    const char *expected;
  };
  const Row rows[] = {
      {R"({"type":"string","enum":["a","b"]})", R"(enum=[0="a",1="b"],type="string")"},
      {R"({"enum":["a","b"],"type":"string"})", R"(enum=[0="a",1="b"],type="string")"},
      {R"({"enum":["b","a"],"type":"string"})", R"(enum=[0="b",1="a"],type="string")"},
      {R"({"$id":"x","a":{"$id":"y","b":true,"n":1.50}})", R"(a={b=true,n=1.50})"},
      {R"({"s":"q\"x"})", R"(s="q\"x")"},
      {R"({})", ""},
      {R"({"a":[0,1,2,3,4,5,6,7,8,9,10]})", "a=[0=0,10=10,1=1,2=2,3=3,4=4,5=5,6=6,7=7,8=8,9=9]"},
      // UTF-16 order: a character above U+FFFF (a surrogate pair) sorts before U+FFFD.
      {"{\"k\":[\"\xEF\xBF\xBD\"],\"j\":\"x\",\"l\":\"\xF0\x9F\x98\x80\"}",
       "j=\"x\",k=[0=\"\xEF\xBF\xBD\"],l=\"\xF0\x9F\x98\x80\""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.content);
    EXPECT_EQ(SchemaGenerator::fingerPrint(map(row.content)), row.expected);
  }
  // Pins, for std::u16string itself, the ordering the last row depends on.
  EXPECT_LT(std::u16string(u"\xD83D\xDE00"), std::u16string(u"\xFFFD"));
}

// withRemovedId strips any "$id" so that only the enum content is compared.
TEST(SchemaGenerator, resolveEnumTypePrefersTheServiceList) {
  const SchemaGenerator &generator = SchemaGenerator::instance();
  SchemaGenerator::EnumLists enums;
  enums.set("types", {"android", "ios"});
  enums.set("empty", {});
  struct Row {
    std::optional<std::string> id;
    SchemaGenerator::EnumLists enums;
    const char *expected;
  };
  SchemaGenerator::EnumLists overriding;
  overriding.set("uploadDeprecate", {"x"});
  // An id found in the passed lists gives those values, even an empty list. uploadDeprecate has a
  // list of its own that is used only when the passed lists lack that id. An unknown or absent id
  // gives an empty object.
  const Row rows[] = {
      {"types", enums, R"({"enum":["android","ios"]})"},
      {"uploadDeprecate", enums, R"({"enum":["file","project","none"]})"},
      {"uploadDeprecate", overriding, R"({"enum":["x"]})"},
      {"empty", enums, R"({"enum":[]})"},
      {"unknown", enums, "{}"},
      {std::nullopt, enums, "{}"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.id.value_or("<none>"));
    EXPECT_EQ(compact(SchemaGenerator::withRemovedId(generator.resolveEnumType(row.enums, row.id))), row.expected);
  }
}

TEST(SchemaGenerator, idRemovalHelpers) {
  // No input, or a map with no object-valued member, gives nothing. Otherwise the result is the
  // first object member, "a" and not "b", with only its own "$id" removed; the nested "$id":"2"
  // stays.
  EXPECT_EQ(SchemaGenerator::firstWithRemovedId(std::nullopt), std::nullopt);
  EXPECT_EQ(SchemaGenerator::firstWithRemovedId(map(R"({"a":"text"})")), std::nullopt);
  EXPECT_EQ(compact(*SchemaGenerator::firstWithRemovedId(map(R"({"a":{"$id":"1","p":{"$id":"2"}},"b":{}})"))),
            R"({"p":{"$id":"2"}})");
  // The map form keeps its own "$id" and removes every nested one, inside arrays too.
  const PropertyMap original = map(R"({"$id":"top","a":[{"$id":"x","b":[{"$id":"y"}]}],"c":{"$id":"z","d":1}})");
  // removeIds keeps the top "$id", so withRemovedId is applied on top to compare just the nested
  // removals, including those inside arrays.
  EXPECT_EQ(compact(SchemaGenerator::withRemovedId(SchemaGenerator::removeIds(original))),
            R"({"a":[{"b":[{}]}],"c":{"d":1}})");
  EXPECT_TRUE(SchemaGenerator::removeIds(original).contains("$id"));
  // removeIds returns a new map; the original's nested "$id" is untouched.
  EXPECT_EQ(compact(*original.find("c")), R"({"$id":"z","d":1})");
}

// Every document gets a "$schema" property first. Each node kind maps to its own property object,
// with keys in the order $id, type, default, description, title, then enum or items. Without
// alternatives there is no "definitions" key.
TEST(SchemaGenerator, documentRootAndSingleElements) {
  const auto model = root([](VObject &object) {
    // The enum id "modes" is resolved from the passed lists, giving ["a","b"] in the output.
    object.string("mode", false, "", "Mode", "How", "modes", nullptr);
    object.boolean("flag", false, "Flag", "");
    // An integer node is written with type "number", and its empty title is left out.
    object.add(std::make_shared<VInt>("count", 0, "", "Count", nullptr));
    object.array("list", "List", "Items", [](VArray &array) { array.stringSubtype(std::nullopt); });
  });
  SchemaGenerator::EnumLists enums;
  enums.set("modes", {"a", "b"});
  const Generated generated = generate(model, enums);
  ASSERT_TRUE(generated.document);
  // Empty texts such as flag's description or count's title are left out without a warning, so
  // nothing is printed.
  EXPECT_EQ(generated.printed, "");
  EXPECT_EQ(property(generated, "$schema"),
            R"({"$id":"#/properties/$schema","type":"string","default":")" + std::string(settings::kSchemaUrl) +
                R"(","description":"Schema definition for Parlento CLI configuration file.","title":"Schema"})");
  EXPECT_EQ(
      property(generated, "mode"),
      R"({"$id":"#/properties/mode","type":"string","default":"","description":"How","title":"Mode","enum":["a","b"]})");
  EXPECT_EQ(property(generated, "flag"),
            R"({"$id":"#/properties/flag","type":"boolean","default":false,"title":"Flag"})");
  EXPECT_EQ(property(generated, "count"),
            R"({"$id":"#/properties/count","type":"number","default":0,"description":"Count"})");
  EXPECT_EQ(
      property(generated, "list"),
      R"({"$id":"#/properties/list","type":"array","description":"Items","title":"List","items":{"type":"string"}})");
  EXPECT_EQ(generated.tree.get("definitions"), nullptr);
}

// Pins the exact text. Indentation is four spaces and the root keys come in a fixed order. The
// "patternProperties" entry lets any key starting with "$" hold a string, array, object, number or
// boolean. An object with no children gets "additionalProperties": true and no "properties". The
// expected text also shows the blanks inside "[  ]" and "{ }" gone from the description.
TEST(SchemaGenerator, printsTheWholeDocumentLayout) {
  const auto model = root([](VObject &object) { object.obj("empty", "E", "[  ] and { }", [](VObject &) {}); });
  const Generated generated = generate(model);
  ASSERT_TRUE(generated.document);
  const std::string url(settings::kSchemaUrl);
  EXPECT_EQ(*generated.document,
            "{\n"
            "    \"$schema\": \"http://json-schema.org/draft-07/schema\",\n"
            "    \"$id\": \"" +
                url +
                "\",\n"
                "    \"type\": \"object\",\n"
                "    \"default\": {},\n"
                "    \"title\": \"Parlento CLI schema\",\n"
                "    \"description\": \"Schema definition for Parlento CLI configuration file.\",\n"
                "    \"required\": [],\n"
                "    \"additionalProperties\": false,\n"
                "    \"properties\": {\n"
                "        \"$schema\": {\n"
                "            \"$id\": \"#/properties/$schema\",\n"
                "            \"type\": \"string\",\n"
                "            \"default\": \"" +
                url +
                "\",\n"
                "            \"description\": \"Schema definition for Parlento CLI configuration file.\",\n"
                "            \"title\": \"Schema\"\n"
                "        },\n"
                "        \"empty\": {\n"
                "            \"$id\": \"#/properties/empty\",\n"
                "            \"type\": \"object\",\n"
                "            \"description\": \"[] and {}\",\n"
                "            \"title\": \"E\",\n"
                "            \"additionalProperties\": true\n"
                "        }\n"
                "    },\n"
                "    \"patternProperties\": {\n"
                "        \"^\\\\$.*$\": {\n"
                "            \"type\": [\n"
                "                \"string\",\n"
                "                \"array\",\n"
                "                \"object\",\n"
                "                \"number\",\n"
                "                \"boolean\"\n"
                "            ]\n"
                "        }\n"
                "    }\n"
                "}");
}

// An object whose only child is a string subtype is written as open ("additionalProperties": true)
// with no properties. An object subtype's children become the object's own properties, with
// additionalProperties false and the "$" pattern, and their $id keeps the "subtype" segment.
TEST(SchemaGenerator, objectsTakeWildcardPropertiesAndDropNestedIds) {
  const auto model = root([](VObject &object) {
    object.obj("aliases", "A", "D", [](VObject &aliases) { aliases.stringSubtype(std::nullopt); });
    object.obj("langs", "L", "D", [](VObject &langs) {
      langs.objSubtype(
          [](VObject &entry) { entry.string("name", false, std::nullopt, "N", "D", std::nullopt, nullptr); });
    });
  });
  const Generated generated = generate(model);
  ASSERT_TRUE(generated.document);
  EXPECT_EQ(
      property(generated, "aliases"),
      R"({"$id":"#/properties/aliases","type":"object","description":"D","title":"A","additionalProperties":true})");
  EXPECT_EQ(
      property(generated, "langs"),
      R"({"$id":"#/properties/langs","type":"object","description":"D","title":"L","properties":{"name":{"$id":"#/properties/langs/subtype/name","type":"string","description":"D","title":"N"}},"additionalProperties":false,"patternProperties":{"^\\$.*$":{"type":["string","array","object","number","boolean"]}}})");
}

// Several nodes under one key merge into one property. Its "type" lists each kind, and its "anyOf"
// has one entry per node, in the order added. Plain alternatives are written inline, as under
// download.files. Under mode, the enum string, the array's object items and the empty object move
// into "definitions" and are referenced as mode, mode_1 and mode_2.
TEST(SchemaGenerator, alternativesListTypesAndReferenceDefinitions) {
  const auto model = root([](VObject &object) {
    object.obj("download", "Download", "D", [](VObject &download) {
      download.string("files", false, std::nullopt, "", "", std::nullopt, nullptr);
      download.array("files", "", "", [](VArray &array) { array.stringSubtype(std::nullopt); });
    });
    object.string("mode", false, std::nullopt, "Mode", "", "modes", nullptr);
    object.array("mode", "", "Either",
                 [](VArray &array) { array.objSubtype([](VObject &entry) { entry.boolean("on", true, "On", "D"); }); });
    object.obj("mode", "", "", [](VObject &) {});
  });
  SchemaGenerator::EnumLists enums;
  enums.set("modes", {"a"});
  const Generated generated = generate(model, enums);
  ASSERT_TRUE(generated.document);
  // The merged mode takes "Mode" from its string and "Either" from its array. No alternative of
  // download.files has either text, so both are reported once, with "->" between keys.
  EXPECT_EQ(generated.printed,
            "Title for `download->files` is missing.\nDescription for `download->files` is missing.\n");
  EXPECT_EQ(
      compact(*generated.tree.get("properties")->get("download")->get("properties")->get("files")),
      R"({"$id":"#/properties/download/files","type":["string","array"],"anyOf":[{"type":"string"},{"type":"array","items":{"type":"string"}}]})");
  EXPECT_EQ(
      property(generated, "mode"),
      R"({"$id":"#/properties/mode","type":["string","array","object"],"description":"Either","title":"Mode","anyOf":[{"$ref":"#/definitions/mode"},{"type":"array","items":{"$ref":"#/definitions/mode_1"}},{"$ref":"#/definitions/mode_2"}]})");
  EXPECT_EQ(
      compact(*generated.tree.get("definitions")),
      R"({"mode":{"type":"string","enum":["a"]},"mode_1":{"type":"object","properties":{"on":{"type":"boolean","default":true,"description":"D","title":"On"}},"additionalProperties":false,"patternProperties":{"^\\$.*$":{"type":["string","array","object","number","boolean"]}}},"mode_2":{"type":"object","additionalProperties":true}})");
}

// Each model error is printed as the walk meets it, then a summary line follows and no document is
// returned.
TEST(SchemaGenerator, modelErrorsArePrintedAndGiveNoDocument) {
  struct Row {
    const char *name;
    std::function<void(VObject &)> configure;
    const char *printed;
  };
  const Row rows[] = {
      {"no items", [](VObject &o) { o.array("a", "T", "D", [](VArray &) {}); },
       "Array (`a`) items must have exactly one item.\n"},
      {"named item",
       [](VObject &o) {
         o.obj("x", "T", "D", [](VObject &x) {
           // The array's one item is keyed "b", not the "*" subtype, which gives the second
           // message; its path x/a uses "/".
           x.array("a", "T", "D", [](VArray &a) { a.add(std::make_shared<VBool>("b", std::nullopt, "", "")); });
         });
       },
       "Array (`x/a`) items must have subtype (`*`) definition.\n"},
      {"every error of the walk",
       [](VObject &o) {
         o.array("a", "T", "D", [](VArray &) {});
         // b also has a string alternative, yet its empty array still errors, so alternatives are
         // checked as well.
         o.string("b", false, std::nullopt, "T", "D", std::nullopt, nullptr);
         o.array("b", "", "", [](VArray &) {});
       },
       "Array (`a`) items must have exactly one item.\nArray (`b`) items must have exactly one item.\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const Generated generated = generate(root(row.configure));
    EXPECT_EQ(generated.document, std::nullopt);
    EXPECT_EQ(generated.printed,
              std::string(row.printed) + "\nErrors occurred during schema generation. Cannot continue.\n");
  }
}

// A node of unknown kind is skipped with a notice naming its dotted path, and its sibling is still
// written.
TEST(SchemaGenerator, unknownNodeKindIsLeftOutWithANotice) {
  const auto model = root([](VObject &object) {
    object.obj("upload", "U", "D", [](VObject &upload) {
      upload.add(std::make_shared<VOther>("x"));
      upload.boolean("y", std::nullopt, "Y", "D");
    });
  });
  const Generated generated = generate(model);
  ASSERT_TRUE(generated.document);
  EXPECT_EQ(generated.printed, "Unknown type for `upload.x`!\n");
  const JsonElement &upload = *generated.tree.get("properties")->get("upload")->get("properties");
  EXPECT_EQ(upload.get("x"), nullptr);
  EXPECT_NE(upload.get("y"), nullptr);
}

TEST(SchemaGenerator, stringPropertyWarnsOnlyForAbsentTexts) {
  const SchemaGenerator &generator = SchemaGenerator::instance();
  struct Row {
    std::string name;
    std::optional<std::string> title;
    std::optional<std::string> description;
    const char *printed;
    const char *texts;
  };
  // An absent title or description prints a warning with the path joined by "->". An empty or
  // blank text counts as present, so it warns nothing, yet it is still left out of the output. The
  // names "subtype" and "*" never warn.
  const Row rows[] = {
      {"x", std::nullopt, std::nullopt, "Title for `up->x` is missing.\nDescription for `up->x` is missing.\n", ""},
      {"x", "", " ", "", ""},
      {"x", "T", std::nullopt, "Description for `up->x` is missing.\n", R"(,"title":"T")"},
      {"subtype", std::nullopt, std::nullopt, "", ""},
      {"*", std::nullopt, std::nullopt, "", ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name + "/" + row.printed);
    PropertyMap out;
    const bool colours = GLOBAL_USE_COLORS;
    GLOBAL_USE_COLORS = false;
    testing::internal::CaptureStdout();
    // The parts {"up"} and the name together make the $id "#/properties/up/<name>".
    generator.stringProperty(out, {"up"}, row.name, std::nullopt, row.title, row.description, {});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed);
    GLOBAL_USE_COLORS = colours;
    EXPECT_EQ(compact(*out.find(row.name)),
              R"({"$id":"#/properties/up/)" + row.name + R"(","type":"string")" + row.texts + "}");
  }
}

// The one empty argument must still give a document whose first property is "$schema" and print no
// error summary. On failure, the captured output is shown.
TEST(SchemaGenerator, describesTheConfigurationModelWithoutErrors) {
  const bool colours = GLOBAL_USE_COLORS;
  GLOBAL_USE_COLORS = false;
  testing::internal::CaptureStdout();
  const std::optional<std::string> document = SchemaGenerator::instance().generateSchema({});
  const std::string printed = testing::internal::GetCapturedStdout();
  GLOBAL_USE_COLORS = colours;
  ASSERT_TRUE(document) << printed;
  const JsonElement tree = json(*document);
  EXPECT_EQ(tree.get("properties")->members().front().first, "$schema");
  EXPECT_EQ(printed.find("Errors occurred"), std::string::npos);
}

} // namespace schema_generator_test
} // namespace cli::config::validation::schema
