/*
 * Inspects the tree held by ValidationModel::instance(): the order of child keys, the defaults,
 * titles and enum ids read from its nodes, and whether the upload rule nodes are shared. keysOf
 * lists keys in model order, with a key repeated once for each of its alternative nodes. child
 * picks the n-th node with a key and casts it to a container, and node finds the first child that
 * has both a given node type and key. Both helpers throw when nothing matches, so a missing node
 * fails the test rather than crashing it.
 */
#include "cli/config/validation/ValidationModel.hpp"

#include "cli/config/validation/VBool.hpp"
#include "cli/config/validation/VInt.hpp"
#include "cli/config/validation/VString.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace validation_model_test {

namespace validation = cli::config::validation;
using validation::ValidationModel;

std::vector<std::string> keysOf(const validation::VContainer &container) {
  std::vector<std::string> keys;
  for (const auto &child : container.children()) {
    keys.push_back(child->key());
  }
  return keys;
}

// The container among the nodes of `key` (alternatives counted from 0 in model order).
const validation::VContainer &child(const validation::VContainer &parent, const std::string &key,
                                    std::size_t alternative = 0) {
  for (const auto &node : parent.children()) {
    // Post-decrement counts matches: with alternative 1, the first match compares 1 and skips, and
    // the second compares 0 and is returned.
    if (node->key() == key && alternative-- == 0) {
      // The cast to a reference throws std::bad_cast if the chosen alternative is not a container.
      return dynamic_cast<const validation::VContainer &>(*node);
    }
  }
  // Thrown when the key has fewer matching nodes than the requested alternative.
  throw std::runtime_error("no container " + key);
}

template <typename Node> const Node &node(const validation::VContainer &parent, const std::string &key) {
  for (const auto &candidate : parent.children()) {
    // The type is checked first, so among alternatives under one key the node of the requested
    // type is found.
    if (const auto *typed = dynamic_cast<const Node *>(candidate.get()); typed && candidate->key() == key) {
      return *typed;
    }
  }
  throw std::runtime_error("no node " + key);
}

TEST(ValidationModel, keysInSchemaOrder) {
  const ValidationModel &model = ValidationModel::instance();
  const auto &config = *model.configValidation();
  // "transformations" appears twice because it has two alternative nodes; in upload,
  // noSourceChanged and files have three and features has two.
  EXPECT_EQ(keysOf(config), (std::vector<std::string>{"writeKey", "readKey", "branch", "community", "transformations",
                                                      "transformations", "upload", "conversion", "download"}));
  EXPECT_EQ(keysOf(child(config, "upload")), (std::vector<std::string>{"deprecateMissing",
                                                                       "deprecate",
                                                                       "importAsNew",
                                                                       "allowDuplicateKeys",
                                                                       "skipFailedAutodetection",
                                                                       "filterSource",
                                                                       "forceCurrent",
                                                                       "forceSource",
                                                                       "noSourceChanged",
                                                                       "noSourceChanged",
                                                                       "noSourceChanged",
                                                                       "appVersion",
                                                                       "type",
                                                                       "folder",
                                                                       "features",
                                                                       "features",
                                                                       "keySeparator",
                                                                       "includeKeys",
                                                                       "excludeKeys",
                                                                       "files",
                                                                       "files",
                                                                       "files"}));
  EXPECT_EQ(keysOf(child(config, "download")),
            (std::vector<std::string>{"includeSourceLang", "folder", "metadataFileJson", "metadataFileJs",
                                      "metadataFileTs", "metadataVersion", "langAliases", "langExpansions",
                                      "excludedLangs", "excludedLangs", "files", "files", "files"}));
  EXPECT_EQ(keysOf(child(config, "community")),
            (std::vector<std::string>{"author", "email", "company", "website", "tags", "description"}));
  // The second "actions" node is the container that holds the fields of one action.
  EXPECT_EQ(keysOf(child(child(config, "conversion"), "actions", 1)),
            (std::vector<std::string>{
                "group",        "conditions",    "conditions",     "keySeparator",   "includeKeys",     "excludeKeys",
                "replacements", "langAliases",   "langExpansions", "stop",           "changeExtension", "output",
                "type",         "arrayType",     "pluralType",     "forceArrayType", "forcePluralType", "filterStrings",
                "filterArrays", "filterPlurals", "params"}));
  // The third "files" node of download holds the fields of one file rule.
  EXPECT_EQ(keysOf(child(child(config, "download"), "files", 2)),
            (std::vector<std::string>{"group", "conditions", "conditions", "stop", "changeExtension", "output"}));
}

TEST(ValidationModel, defaultsTitlesAndEnumIdsForTheSchema) {
  const ValidationModel &model = ValidationModel::instance();
  const auto &upload = child(*model.configValidation(), "upload");
  const auto &deprecate = node<validation::VString>(upload, "deprecate");
  // enumType and title are plain strings on the node, and hasValidator reports an extra value
  // check.
  EXPECT_EQ(deprecate.defaultValue(), "none");
  EXPECT_EQ(deprecate.enumType(), "uploadDeprecate");
  EXPECT_EQ(deprecate.title(), "Deprecate missing");
  EXPECT_TRUE(deprecate.hasValidator());
  EXPECT_EQ(node<validation::VInt>(upload, "appVersion").defaultValue(), 0);
  // An unset boolean default is nullopt, which is distinct from an explicit false.
  EXPECT_EQ(node<validation::VBool>(upload, "filterSource").defaultValue(), std::nullopt);
  EXPECT_EQ(node<validation::VBool>(upload, "allowDuplicateKeys").defaultValue(), false);
  // The description ends with the text that documentationLink builds for the given path.
  EXPECT_EQ(node<validation::VString>(upload, "keySeparator").description(),
            "The separator used for building structured keys for includeKeys and excludeKeys. For more details: " +
                ValidationModel::documentationLink("/docs/cli/excluding-string-keys"));
  // The first child of uploadFilesSubtype() is the object node describing one upload rule.
  const auto &rule = dynamic_cast<const validation::VObject &>(*model.uploadFilesSubtype()->children().front());
  EXPECT_TRUE(node<validation::VString>(rule, "pattern").required());
  EXPECT_EQ(node<validation::VString>(rule, "lang").defaultValue(), "inherited");
  const auto &remap = child(rule, "remap");
  EXPECT_TRUE(node<validation::VString>(remap, "type").required());
  EXPECT_EQ(node<validation::VString>(remap, "type").enumType(), "remapType");
  const auto &community = child(*model.configValidation(), "community");
  EXPECT_EQ(node<validation::VString>(community, "company").title(), "Author");
}

TEST(ValidationModel, ruleNodesAreSharedNotCopied) {
  const ValidationModel &model = ValidationModel::instance();
  const auto &upload = child(*model.configValidation(), "upload");
  const auto &ruleHolder = *model.uploadFilesSubtype();
  const auto &filesArray = child(upload, "files", 1);
  // Pointer equality: the second files alternative holds the rule object itself, not a copy.
  EXPECT_EQ(filesArray.children().at(1), ruleHolder.children().front());
  const auto &filesObject = child(upload, "files", 2);
  const auto &rule = dynamic_cast<const validation::VContainer &>(*ruleHolder.children().front());
  // Vectors of shared pointers compare element by element, so the object form of files holds
  // exactly the rule's child nodes.
  EXPECT_EQ(filesObject.children(), rule.children());
  // instance() returns the same object on every call.
  EXPECT_EQ(&ValidationModel::instance(), &model);
}

} // namespace validation_model_test
