/*
 * Builds, once per thread, the models that configuration and key files are checked against, and
 * links their descriptions to documentation pages. The constructor first builds four holder nodes
 * for rule shapes: transformations, upload files, download outputs and conversion actions. It then
 * builds the configuration root, whose section builders copy those shapes in through the model
 * reference, so the holders must exist before configValidation_ is built. Keys that accept several
 * forms are declared several times under the same key, which makes the declarations alternatives
 * during validation.
 */
#include "cli/config/validation/ValidationModel.hpp"

#include "cli/config/validation/VInt.hpp"
#include "cli/config/validation/Validation.hpp"

#include <string_view>

namespace cli::config::validation {

namespace {

// Documentation pages are linked from the schema's descriptions.
constexpr std::string_view kWebsite = "https://parlento.example";

// A short alias. nullopt converts to any optional parameter, so one name serves as the absent
// default, the absent allowed-value list id and the absent bool default.
const std::nullopt_t none = std::nullopt;

// Appends a space and the full documentation address. Example: withLink("Maps.",
// "/docs/cli/remap") yields "Maps. " followed by the website and then "/docs/cli/remap".
std::string withLink(std::string_view text, std::string_view path) {
  return std::string(text) + " " + ValidationModel::documentationLink(path);
}

// Compares exactly and case-sensitively, so "File" is rejected. The key and path are ignored, so
// the message always names `deprecate`.
std::optional<std::string> deprecateCheck(const std::string &value, const std::string &, const std::string &) {
  if (value == "file" || value == "project" || value == "none") {
    return std::nullopt;
  }
  return "The value of `deprecate` must be `file`, `project` or `none`.";
}

// Receives the parent's path and the key. Example: -1 under the upload section gives "The value of
// `upload.appVersion` must be non-negative integer (>= 0).". Zero passes.
std::optional<std::string> appVersionCheck(const std::int32_t &value, const std::string &key, const std::string &path) {
  if (value >= 0) {
    return std::nullopt;
  }
  return "The value of `" + createPath({path, key}) + "` must be non-negative integer (>= 0).";
}

// These texts are shared by several builders, so keys repeated across upload, download and
// conversion show identical descriptions in the schema.
constexpr std::string_view kGroupDescription = "Allows to assign files to groups and run their rules separately.";
constexpr std::string_view kConditionsDescription =
    "With conditions, you can introduce complex logic for processing files when they are downloaded. See "
    "documentation for options.";
constexpr std::string_view kStopDescription =
    "If true, no more rules are processed for the given file. Only makes sense if more output rules are defined. By "
    "default, the first matching rule stops processing for the file.";
constexpr std::string_view kChangeExtensionDescription =
    "If defined, change the extension of the output file. Applied to the final output after resolving all variables.";
constexpr std::string_view kKeySeparatorDescription =
    "The separator used for building structured keys for includeKeys and excludeKeys. For more details:";
constexpr std::string_view kIncludeKeysDescription =
    "A list of rules for determining keys to include. For more details:";
constexpr std::string_view kExcludeKeysDescription =
    "A list of rules for determining keys to exclude. For more details:";
// Page paths are appended to the website with no separator, so each one starts with "/".
constexpr std::string_view kExcludingKeysPage = "/docs/cli/excluding-string-keys";
constexpr std::string_view kLangAliasesDescription = "Maps languages to different ones.";
constexpr std::string_view kLangExpansionsDescription =
    "Adds additional languages to output; the same file will be saved several time.";
constexpr std::string_view kExcludedLangsDescription = "The list of languages to exclude from processing.";
constexpr std::string_view kBaseFolderDescription =
    "The base folder all operations are relative to. It can be relative or absolute path.";
constexpr std::string_view kFeaturesDescription =
    "The list of features (eg. how to parse plurals) to enable for the given type. See the list of supported file "
    "formats in documentation for more information.";
constexpr std::string_view kFeaturesPage = "/docs/cli/upload-reference#supported-file-formats";
constexpr std::string_view kFlavorsPage = "/docs/cli/modules-libraries-product-flavors";
constexpr std::string_view kDeprecateMissingDescription =
    "Tells the server to deprecate any phrase missing in this upload batch. Deprecated phrases are still available "
    "but are not visible to translators.";

// The two shapes of `conditions`: one text, or an array of texts and arrays of texts.
void addConditions(VObject &object) {
  // `conditions` is declared twice, so the two children are alternatives. The parent validates
  // each with `single` false, so only the shape matching the value's kind can report a message.
  object.string("conditions", false, none, "Conditions", withLink(kConditionsDescription, "/docs/cli/conditions"), none,
                {});
  // Each item is a text or an array of texts. Example: ["a", ["b", 2]] fits, because a number is a
  // primitive and reads as a string. An object item fails with "required to be string, JSON
  // array".
  object.array("conditions", "", "", [](VArray &items) {
    items.stringSubtype(none);
    items.arraySubtype([](VArray &inner) { inner.stringSubtype(none); });
  });
}

// Every entry must be a primitive. Because the shape is a wildcard, the object also never reports
// undeclared keys.
void addStringEntries(VObject &object) { object.stringSubtype(none); }

// Each entry may be one text or an array of texts.
void addLangExpansionEntries(VObject &object) {
  object.stringSubtype(none);
  object.arraySubtype([](VArray &items) { items.stringSubtype(none); });
}

// Used for lists whose items must all be primitives.
void addStringItems(VArray &items) { items.stringSubtype(none); }

// Every key of a transformation rule is optional. `operations` may be one text or an array of
// texts, declared as two alternatives.
void buildTransformationRule(VObject &rule) {
  rule.string(
      "name", false, none, "Name",
      withLink("The name of the newly created variable. It will be accessible as ${name}.", "/docs/cli/variables"),
      none, {});
  rule.string("source", false, none, "Source",
              withLink("The source of the variable. Usually, it's a string consisting of other variables.",
                       "/docs/cli/variables"),
              none, {});
  rule.string("operations", false, none, "Operations",
              withLink("The operations to perform on the source string to get the new variable.",
                       "/docs/cli/transformations#operations"),
              none, {});
  rule.array("operations", "", "", addStringItems);
}

void buildUploadFileRule(VObject &rule) {
  // Trailing ids such as "uploadType" name allowed-value lists that the schema shows. VString
  // validation does not read them, so any text passes here.
  rule.string("type", false, none, "File type",
              withLink("Type of files you are about to upload. For more info about supported file formats check out "
                       "the documentation.",
                       "/docs/cli/upload-reference"),
              "uploadType", {});
  rule.string("features", false, none, "Enabled features", withLink(kFeaturesDescription, kFeaturesPage),
              "uploadFeatures", {});
  // The second `features` shape is an array whose items carry the same allowed-value list id.
  rule.array("features", "", "", [](VArray &items) { items.stringSubtype("uploadFeatures"); });
  // The default "inherited" only appears in the schema. Validation never reads defaults.
  rule.string("lang", false, "inherited", "Language",
              "The language of the file being uploaded (format: ll-Scrp-RR). Special default value inherited from the "
              "project\u2019s base language.",
              none, {});
  rule.string("group", false, none, "Group", std::string(kGroupDescription), none, {});
  rule.string("buildType", false, none, "Build type",
              withLink("The custom build type for the file. See Modules, libraries, flavors for more details.",
                       std::string(kFlavorsPage) + "#build-type"),
              none, {});
  rule.string("productFlavors", false, none, "Product flavors",
              withLink("The custom product flavors for the file. See Modules, libraries, flavors for more details.",
                       std::string(kFlavorsPage) + "#product-flavors"),
              none, {});
  rule.string("module", false, none, "Module",
              withLink("The module the file belongs to. See Modules, libraries, flavors for more details.",
                       std::string(kFlavorsPage) + "#module"),
              none, {});
  rule.string("library", false, none, "Library",
              withLink("The library the file belongs to. See Modules, libraries, flavors for more details.",
                       std::string(kFlavorsPage) + "#library"),
              none, {});
  rule.string("path", false, none, "Path", "The path to be used for upload.", none, {});
  rule.string("file", false, none, "File", "The file name to be used for upload.", none, {});
  // `pattern` is the only required key of an upload file rule. A rule object without it fails with
  // "is required but missing.".
  rule.string("pattern", true, none, "Collect pattern",
              "The pattern to use for collecting files. Standard path wildcards ? (single character), * (anything "
              "except path separator), ** (anything including path separators) are supported.",
              none, {});
  rule.array("excludes", "Exclude list",
             "The list of patterns used for excluding files. Standard path wildcards ? (single character), * "
             "(anything except path separator), ** (anything including path separators) are supported.",
             addStringItems);
  addConditions(rule);
  // `remap` has no wildcard children, so any undeclared key inside it, other than "$" names, is
  // reported as unexpected. Its `type` is required.
  rule.obj(
      "remap", "Remap",
      withLink("The remap property allows you to remap the structure of the file.", "/docs/cli/remap"),
      [](VObject &remap) {
        remap.string("type", true, none, "Remap type", "The target type of the file to be uploaded data remapped to.",
                     "remapType", {});
        remap.string("flatten", false, none, "Flatten", "A separator to be used for flattening structured/nested keys.",
                     none, {});
        remap.string("nest", false, none, "Nest", "A separator to be used for nesting flatten keys.", none, {});
        remap.string("array", false, none, "Array", "A type of plural to be used for remapping plurals.", none, {});
        remap.string("plural", false, none, "Plural", "A type of arrays to be used for remapping arrays.", none, {});
      });
}

// A download output rule requires no key. The other builders may add further keys, which are then
// checked like these.
void buildDownloadOutputRule(VObject &rule) {
  rule.string("group", false, none, "Group", std::string(kGroupDescription), none, {});
  addConditions(rule);
  // `stop` defaults to false for the schema and accepts true, false, yes, no, y or n in any letter
  // case.
  rule.boolean("stop", false, "Stop processing", std::string(kStopDescription));
  rule.string("changeExtension", false, none, "Change extension", std::string(kChangeExtensionDescription), none, {});
  rule.string("output", false, none, "Output pattern",
              "The pattern for generating output path and file. Use variables to build the pattern.", none, {});
}

// `output` and `type` are the required keys of a conversion action. An action object missing
// either fails at the first one in model order.
void buildConversionAction(VObject &action) {
  action.string("group", false, none, "Group", std::string(kGroupDescription), none, {});
  addConditions(action);
  // The "." default for `keySeparator` is shown in the schema only.
  action.string("keySeparator", false, ".", "Key separator", withLink(kKeySeparatorDescription, kExcludingKeysPage),
                none, {});
  action.array("includeKeys", "Included keys", withLink(kIncludeKeysDescription, kExcludingKeysPage), addStringItems);
  action.array("excludeKeys", "Excluded keys", withLink(kExcludeKeysDescription, kExcludingKeysPage), addStringItems);
  // `replacements`, `langAliases` and `params` hold free-form entries, each a primitive.
  // `langExpansions` also allows arrays of texts.
  action.obj("replacements", "Replacements", "Define rules for text changes and placeholder replacements.",
             addStringEntries);
  action.obj("langAliases", "Language aliases", std::string(kLangAliasesDescription), addStringEntries);
  action.obj("langExpansions", "Language expansions", std::string(kLangExpansionsDescription), addLangExpansionEntries);
  action.boolean("stop", false, "Stop processing", std::string(kStopDescription));
  action.string("changeExtension", false, none, "Change extension", std::string(kChangeExtensionDescription), none, {});
  action.string("output", true, none, "Output pattern",
                withLink("The pattern for generating output path and file. Use variables to build the pattern.",
                         "/docs/cli/variables"),
                none, {});
  action.string("type", true, none, "Conversion type",
                withLink("The type of the conversion to be performed with files. See docs for available types and "
                         "their parameters.",
                         "/docs/cli/format-conversions#available-conversions"),
                "conversionType", {});
  action.string("arrayType", false, none, "Array type",
                "If the type supports more formats for string arrays, you can select the desired one with this "
                "parameter.",
                "conversionArray", {});
  action.string("pluralType", false, none, "Plural type",
                "If the type supports more formats for plurals, you can select the desired one with this parameter.",
                "conversionPlural", {});
  action.boolean("forceArrayType", false, "Force array type",
                 "If the conversion is made between types that support the same format for string arrays, the format "
                 "is retained unless you explicitly set this parameter to true to force change.");
  action.boolean("forcePluralType", false, "Force plural type",
                 "If the conversion is made between types that support the same format for plurals, the format is "
                 "retained unless you explicitly set this parameter to true to force change.");
  // The filter switches have no default, unlike the force switches, which default to false.
  action.boolean("filterStrings", none, "Filter strings",
                 "If the conversion type allows filtering, you can enable this option to filter strings out of the "
                 "output file.");
  action.boolean("filterArrays", none, "Filter arrays",
                 "If the conversion type allows filtering, you can enable this option to filter string arrays out of "
                 "the output file.");
  action.boolean("filterPlurals", none, "Filter plurals",
                 "If the conversion type allows filtering, you can enable this option to filter plurals out of the "
                 "output file.");
  action.obj("params", "Parameters",
             "Some of the conversion types support additional parameters. See documentation for details.",
             addStringEntries);
}

// Every community key is optional. `tags` is a list of primitives, and the object has no wildcard,
// so other keys are unexpected.
void buildCommunity(VObject &community) {
  community.string("author", false, none, "Author", "The name of the author of the script.", none, {});
  community.string("email", false, none, "Email", "The email of the author of the script. It's not available publicly.",
                   none, {});
  community.string("company", false, none, "Author", "Company name if applicable.", none, {});
  community.string("website", false, none, "Website", "Website name if applicable.", none, {});
  community.array("tags", "Tags",
                  "A set of tags to help other users find your script. Please tag your technology stack, framework, "
                  "library, programming language, etc.",
                  addStringItems);
  community.string("description", false, none, "Description",
                   "The description of the script. Please describe what the script does and how it works.", none, {});
}

void buildUpload(VObject &upload, const ValidationModel &model) {
  upload.boolean("deprecateMissing", false, "Deprecate missing", std::string(kDeprecateMissingDescription));
  // Of the two deprecation keys, only `deprecate` runs a validator, deprecateCheck, which sees the
  // primitive's text.
  upload.string("deprecate", false, "none", "Deprecate missing", std::string(kDeprecateMissingDescription),
                "uploadDeprecate", deprecateCheck);
  upload.boolean("importAsNew", false, "Import as new",
                 "Tells the server to import new phrases as unverified. Unverified phrases need to go through the "
                 "review process. This option allows you to check translations using our unique review process if "
                 "you are not sure of their quality. This option doesn\u2019t apply to the source language.");
  upload.boolean("allowDuplicateKeys", false, "Allow duplicate keys",
                 "By default, you can have phrases with the same key in different files. For specific situations "
                 "like using libraries and string overriding, it\u2019s necessary to disable this option. You can "
                 "find more on this topic in 'Modules, libraries, product flavors' article.");
  upload.boolean("skipFailedAutodetection", true, "Skip failed autodetection",
                 "When set to true files that use auto-detection are skipped if the auto-detection is not possible. "
                 "When set to false an exception is raised.");
  upload.boolean("filterSource", none, "Filter source",
                 "When set to true, strings that are the same as in the source langauge are not imported. This is "
                 "important for platforms like iOS where localizable files contain the source phrase where the "
                 "translation is not available. This option doesn\u2019t apply to the source language.");
  upload.boolean("forceCurrent", false, "Force current",
                 "Tells the server to promote changes in translated files as approved and current translations for "
                 "phrases that are already translated. If set to false, such changes go to the review process.");
  upload.boolean("forceSource", false, "Force source",
                 "Tells the server to promote changes from uploaded source language files even if there are "
                 "different versions on Parlento.");
  // `noSourceChanged` is declared three times: as a boolean, a text and a list of texts. Each
  // declaration is validated with `single` false, so a word such as "true" fits both the boolean
  // and the text shape.
  upload.boolean("noSourceChanged", false, "No source changed",
                 "When set to `true`, uploading changed source strings will not mark existing translations as having "
                 "source changed for any language. Set to a list of language codes (e.g. `[\"en\", \"es\"]`) to "
                 "limit the effect to specific languages, or to `\"all\"` as a string alias for `true`.");
  upload.string("noSourceChanged", false, none, "No source changed (language or \"all\")",
                "A single language code (e.g. `\"en\"`) or `\"all\"` for every language.", none, {});
  upload.array("noSourceChanged", "No source changed languages",
               "A list of language codes (e.g. `[\"en\", \"es\"]`) whose translations will not be marked as having "
               "source changed when the source is updated.",
               addStringItems);
  // VObject has no integer builder, so the VInt node is created and added directly. Its default is
  // 0, and appVersionCheck runs only after the text reads as a 32-bit integer.
  upload.add(std::make_shared<VInt>(
      "appVersion", 0, "App version",
      "Tells the server the version of the app in which the phrases where deprecated. It only makes sense with "
      "deprecateMissing switched to true. It allows for automatic versioning of deprecated phrases. This option can "
      "be provided on the command-line with -v option.",
      appVersionCheck));
  upload.string("type", false, none, "File type",
                "Type of files you are about to upload. You can also define the type separately for each file. For "
                "more info about supported file formats check out the documentation.",
                "uploadType", {});
  upload.string("folder", false, none, "Base folder", std::string(kBaseFolderDescription), none, {});
  upload.string("features", false, none, "Enabled features", withLink(kFeaturesDescription, kFeaturesPage),
                "uploadFeatures", {});
  upload.array("features", "", "", [](VArray &items) { items.stringSubtype("uploadFeatures"); });
  upload.string("keySeparator", false, ".", "Key separator", withLink(kKeySeparatorDescription, kExcludingKeysPage),
                none, {});
  upload.array("includeKeys", "Included keys", withLink(kIncludeKeysDescription, kExcludingKeysPage), addStringItems);
  upload.array("excludeKeys", "Excluded keys", withLink(kExcludeKeysDescription, kExcludingKeysPage), addStringItems);
  // `files` has three forms: one pattern text, an array, or a single rule object.
  upload.string("files", false, none, "Upload files",
                "The files contains a list of rules for collecting files for upload. You can include files by their "
                "exact path or by using standard path wildcards ? (single character), * (anything except path "
                "separator), ** (anything including path separators). You can control files that you want to upload "
                "with exclusion rules and conditions.",
                none, {});
  // Array items are pattern texts or rule objects; addFrom shares the holder's one wildcard object
  // shape with this array. The model is read now, while the root is being built, so the upload
  // files holder must already exist.
  upload.array("files", "", "", [&model](VArray &items) {
    items.stringSubtype(none);
    items.addFrom(*model.uploadFilesSubtype());
  });
  // front() is the rule object that the holder's objSubtype added. addFrom, given an object,
  // copies its keys, so this `files` object is itself one rule, with `pattern` required.
  upload.obj("files", "", "",
             [&model](VObject &rule) { rule.addFrom(model.uploadFilesSubtype()->children().front()); });
}

// `folder` is optional, and `actions` may be an array of action objects or a single object read as
// one action.
void buildConversion(VObject &conversion, const ValidationModel &model) {
  conversion.string("folder", false, none, "Base folder", std::string(kBaseFolderDescription), none, {});
  conversion.array("excludedLangs", "Excluded languages", std::string(kExcludedLangsDescription), addStringItems);
  // Each item must fit the shared conversion action shape, so `output` and `type` are required in
  // every item.
  conversion.array("actions", "Actions", "Define the conversion rules.",
                   [&model](VArray &items) { items.addFrom(*model.conversionActionsSubtype()); });
  // The object form copies the keys of the action shape, so the object itself is one action, not a
  // map of actions.
  conversion.obj("actions", "", "",
                 [&model](VObject &action) { action.addFrom(model.conversionActionsSubtype()->children().front()); });
}

// Download mirrors upload's three `files` forms but uses the download output rule, which requires
// no key.
void buildDownload(VObject &download, const ValidationModel &model) {
  download.boolean("includeSourceLang", false, "",
                   "By default, the source language is not downloaded. Set it to true to include source files as "
                   "well.");
  download.string("folder", false, none, "",
                  "Base folder for the download action. It can be relative or absolute path.", none, {});
  download.string("metadataFileJson", false, none, "JSON metadata file",
                  withLink("Path where JSON language metadata file should be downloaded.", "/docs/cli/metadata-file"),
                  none, {});
  download.string(
      "metadataFileJs", false, none, "JavaScript metadata file",
      withLink("Path where JavaScript language metadata file should be downloaded.", "/docs/cli/metadata-file"), none,
      {});
  download.string(
      "metadataFileTs", false, none, "TypeScript metadata file",
      withLink("Path where TypeScript language metadata file should be downloaded.", "/docs/cli/metadata-file"), none,
      {});
  download.string("metadataVersion", false, none, "Metadata file version",
                  "By default, export oldest metadata format. Set it to 2 to export the newest metadata format.", none,
                  {});
  download.obj("langAliases", "", std::string(kLangAliasesDescription), addStringEntries);
  download.obj("langExpansions", "", std::string(kLangExpansionsDescription), addLangExpansionEntries);
  download.array("excludedLangs", "Excluded languages", std::string(kExcludedLangsDescription), addStringItems);
  // `excludedLangs` accepts either a list or a single text.
  download.string("excludedLangs", false, none, "", "", none, {});
  download.string("files", false, none, "Output files",
                  "The rules to apply to all translated files. It can be either array object or a pattern string.",
                  none, {});
  download.array("files", "", "", [&model](VArray &items) {
    items.stringSubtype(none);
    items.addFrom(*model.downloadFilesSubtype());
  });
  download.obj("files", "", "",
               [&model](VObject &rule) { rule.addFrom(model.downloadFilesSubtype()->children().front()); });
}

} // namespace

// With thread_local, each thread that calls this builds its own model once, on its first call, and
// reuses it afterwards.
const ValidationModel &ValidationModel::instance() {
  thread_local const ValidationModel model;
  return model;
}

// Plain concatenation with no separator, so `path` is expected to begin with "/".
std::string ValidationModel::documentationLink(std::string_view path) {
  return std::string(kWebsite) + std::string(path);
}

// Order matters. The four holders are built first because the section builders below read them
// through `this` while the root is being configured.
ValidationModel::ValidationModel() {
  // Both keys are required here. Any other key not starting with "$" is reported as unexpected.
  keyValidation_ = root([](VObject &keys) {
    keys.string("writeKey", true, none, "", "", none, {});
    keys.string("readKey", true, none, "", "", none, {});
  });
  // Each holder is a keyless array with one wildcard object shape, filled by the named rule
  // builder. Sections reuse these shared shapes.
  transformationSubtypes_ = container([](VArray &holder) { holder.objSubtype(buildTransformationRule); });
  uploadFilesSubtype_ = container([](VArray &holder) { holder.objSubtype(buildUploadFileRule); });
  downloadFilesSubtype_ = container([](VArray &holder) { holder.objSubtype(buildDownloadOutputRule); });
  conversionActionsSubtype_ = container([](VArray &holder) { holder.objSubtype(buildConversionAction); });
  // `configure` runs inside root before root returns, so the captured `this` reaches holders that
  // are already set.
  configValidation_ = root([this](VObject &config) {
    // In the configuration both keys are optional, unlike in the key model.
    config.string("writeKey", false, none, "Write key",
                  "Your project's write key. It can be found in Settings -> Access keys.", none, {});
    config.string("readKey", false, none, "Read key",
                  "Your project's read key. It can be found in Settings -> Access keys.", none, {});
    config.string("branch", false, none, "Branch",
                  "The branch to perform the operation on. If not specified, the operation is performed on the "
                  "project corresponding to write/read key.",
                  none, {});
    config.obj("community", "Community",
               withLink("Define community settings for sharing your configuration with other users.",
                        "/docs/cli/community-sharing"),
               buildCommunity);
    // Array form: the holder's wildcard rule shape is shared, so every item must be a
    // transformation rule.
    config.array("transformations", "Transformations",
                 withLink("The transformations property allows defining rules for string transformations. Using "
                          "transformations, you can, e.g., obtain locale code from its file path or build the specific "
                          "path where to write translated files.",
                          "/docs/cli/transformations"),
                 [this](VArray &items) { items.addFrom(*transformationSubtypes_); });
    // Object form: here addFrom copies the holder's wildcard rule shape itself, so every entry,
    // keyed by rule name, must be a rule. In `files` and `actions`, the rule's keys are copied
    // instead.
    config.obj("transformations", "", "", [this](VObject &entries) { entries.addFrom(*transformationSubtypes_); });
    // The section builders take the model so they can reach the upload, download and conversion
    // holders.
    config.obj("upload", "Upload section",
               withLink("The upload section defines how to collect files that you want to upload to the Parlento "
                        "platform for localization and what metadata to include. It also defines how to process "
                        "uploaded data.",
                        "/docs/cli/upload-reference"),
               [this](VObject &upload) { buildUpload(upload, *this); });
    config.obj("conversion", "Conversion",
               withLink("The conversion property describes how to convert localizable files between different "
                        "formats.",
                        "/docs/cli/format-conversions#full-configuration"),
               [this](VObject &conversion) { buildConversion(conversion, *this); });
    config.obj("download", "Download",
               withLink("The download property describes how to process translated files and where to write them.",
                        "/docs/cli/download-reference"),
               [this](VObject &download) { buildDownload(download, *this); });
  });
}

} // namespace cli::config::validation
