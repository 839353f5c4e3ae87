/*
 * Tests decoding, encoding and loading of the whole Config record. Plain TEST cases decode text
 * directly with the lenient preparedJson settings and check round trips through the strict
 * defaultJson form. The ConfigLoad fixture writes files into a fresh temporary directory, installs
 * it as the global working directory, and calls Config::load with requirements, -p parameters, a
 * key file and command-line keys. failure() turns a thrown ConfigException into its text, so each
 * case compares whole messages. Together the cases fix the order of the steps: parameter
 * substitution before validation, key precedence, and which missing or unsendable key is reported
 * first.
 */
#include "cli/config/Config.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/json/JsonException.hpp"
#include "support/MessageText.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace config_test {

namespace fs = std::filesystem;
namespace records = cli::tools::records;
using cli::config::Config;
using cli::config::ConfigRequirements;
using cli::exceptions::ConfigException;
using cli::tools::defaultJson;
using cli::tools::preparedJson;
using cli::tools::records::OrderedMap;

// preparedJson accepts unquoted keys and numbers or booleans where strings are expected, as the
// lenient-key rows below show.
Config decode(const char *text) { return records::fromJson<Config>(text, preparedJson()); }

std::string templated(const std::string &path, const std::string &reason) {
  // The blank line before REASON holds eight spaces here but none in the key-file message below,
  // so each expectation must use its own helper to match byte for byte.
  return "Configuration file `" + path + "` cannot be read. It doesn't exist or is not valid.\n        \nREASON: \n" +
         reason;
}

std::string keyTemplated(const std::string &path, const std::string &reason) {
  return "Key file `" + path + "` cannot be read. It doesn't exist or is not valid.\n\nREASON: \n" + reason;
}

// A project directory of its own for each test, set as the working directory of -d; kept when the test fails.
class ConfigLoad : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "parlento-config-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX suffix in place and returns null on failure, so the buffer then
    // holds the real directory name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Relative key-file names, including the default parlento.keys.json, are resolved against this
    // global and not against the process's current directory.
    cli::GLOBAL_WORKING_DIR = dir_.string();
    configPath_ = (dir_ / "parlento.json").string();
  }
  void TearDown() override {
    // Global options are process-wide, so they are reset after every test; otherwise one test's
    // working directory would leak into the next.
    cli::resetGlobalOptions();
    if (!HasFailure()) {
      fs::remove_all(dir_);
    }
  }
  void write(const std::string &name, const std::string &content) const {
    // Creates parent folders so nested names such as keys/my.json can be written; binary mode
    // keeps byte order marks and control bytes exactly as given.
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  Config load(ConfigRequirements requirements = {}, const OrderedMap<std::string> &params = {},
              std::optional<std::string> keyFile = std::nullopt, std::optional<std::string> writeKey = std::nullopt,
              std::optional<std::string> readKey = std::nullopt) const {
    // Arguments go in Config::load's order: path, key file, write key, read key, requirements,
    // parameters; the defaults mean no key file, no command-line keys and nothing required.
    return Config::load(configPath_, keyFile, writeKey, readKey, requirements, params);
  }
  // The message of the ConfigException that the load throws.
  std::string failure(ConfigRequirements requirements = {}, const OrderedMap<std::string> &params = {},
                      std::optional<std::string> keyFile = std::nullopt,
                      std::optional<std::string> readKey = std::nullopt) const {
    // The command-line write key is always left unset here; a load that succeeds yields <no
    // error>, and an exception of any other type propagates out of the test.
    try {
      load(requirements, params, keyFile, std::nullopt, readKey);
    } catch (const ConfigException &error) {
      return testing_support::messageText(error.message()).value_or("<no message>");
    }
    return "<no error>";
  }

  fs::path dir_;
  std::string configPath_;
};

TEST(Config, emptyObjectGivesTheDefaultConfiguration) {
  const Config config = decode("{}");
  // An absent community key leaves the member default-constructed, so sharing stays off, unlike a
  // Community decoded from {} on its own.
  EXPECT_EQ(config, Config{});
  EXPECT_FALSE(config.community.enabled);
  EXPECT_EQ(config.conversion, std::nullopt);
  EXPECT_EQ(records::toJson(config, defaultJson()), "{}");
  // The upload and download parts are embedded through their own toString, so this text follows
  // their formats.
  EXPECT_EQ(records::toString(config),
            "Config(writeKey=, readKey=, branch=, community=Community(enabled=false, author=, email=, company=, "
            "website=, tags=[], description=), transformations=[], upload=" +
                records::toString(cli::config::Upload{}) + ", download=" + records::toString(cli::config::Download{}) +
                ", conversion=null)");
}

TEST(Config, encodingWritesOnlyWhatDiffersFromTheDefaults) {
  struct Row {
    const char *input;
    const char *encoded;
  };
  // Empty community or conversion objects are kept because they differ from absence; null
  // conversion, $schema, an empty upload and folder "." drop out; branch 12 becomes the string
  // "12"; a transformations map becomes named rules with operations split at |; a comma list of
  // languages becomes an array.
  const Row rows[] = {
      {R"({"community": {}})", R"({"community":{}})"},
      {R"({"community": {"author": "me"}})", R"({"community":{"author":"me"}})"},
      {R"({"conversion": {}})", R"({"conversion":{}})"},
      {R"({"conversion": null})", "{}"},
      {R"({"branch": 12, "$schema": "s", "upload": {}, "download": {"folder": "."}})", R"({"branch":"12"})"},
      {R"({"transformations": {"t": "a|b"}})", R"({"transformations":[{"name":"t","operations":["a","b"]}]})"},
      {R"({"download": {"excludedLangs": "en,de"}, "readKey": "r"})",
       R"({"readKey":"r","download":{"excludedLangs":["en","de"]}})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    const Config config = decode(row.input);
    EXPECT_EQ(records::toJson(config, defaultJson()), row.encoded);
    // The strict encoding must decode back to an equal Config, so nothing the encoder leaves out
    // can carry information.
    EXPECT_EQ(records::fromJson<Config>(row.encoded, defaultJson()), config) << "round trip";
  }
  // Presence of the object alone enables sharing, which is why an empty community object survives
  // encoding.
  EXPECT_TRUE(decode(R"({"community": {}})").community.enabled);
  // branch accepts any literal but not null; null is a decoding error, not the default.
  EXPECT_THROW(decode(R"({"branch": null})"), cli::tools::json::JsonException);
}

TEST(Config, lenientStringKeysKeepTheLiteralAsWritten) {
  struct Row {
    const char *input;
    const char *branch;
  };
  // The literal is kept as written, so 1.50 keeps its trailing zero, 1e3 is not expanded, and true
  // or an unquoted word both become strings.
  const Row rows[] = {
      {R"({"branch": 12})", "12"}, {R"({"branch": 1.50})", "1.50"}, {R"({"branch": 1e3})", "1e3"},
      {R"({"branch": -0})", "-0"}, {R"({"branch": true})", "true"}, {R"({branch: main})", "main"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(decode(row.input).branch, row.branch);
  }
}

TEST(Config, parameterMapSplitsAtTheFirstColon) {
  // Each entry splits at its first colon only, so a:1:2 gives 1:2; no colon gives an empty value
  // and an empty name is allowed. A later duplicate replaces the value but keeps the first
  // position, so a:3 replaces 1:2 and a stays first.
  const OrderedMap<std::string> params = Config::parameterMap({"a:1:2", "b", "c:", "a:3", ":x"});
  EXPECT_EQ(params, (OrderedMap<std::string>{{"a", "3"}, {"b", ""}, {"c", ""}, {"", "x"}}));
  EXPECT_EQ(params.entries().front().first, "a") << "a later value keeps the first place";
}

TEST_F(ConfigLoad, missingConfigurationFile) {
  // With configFile required, a missing file gets its own message rather than the unreadable-file
  // template.
  EXPECT_EQ(failure({.configFile = true}), "The config file '" + configPath_ + "' doesn't exist.");

  write("parlento.keys.json", R"({"writeKey": "kw", "readKey": "kr"})");
  // Command-line keys are taken even though no configuration file exists, and the reserved name
  // file passes without complaint.
  const Config config = load({}, {{"file", "x"}}, std::nullopt, "w", "r");
  EXPECT_EQ(config.writeKey, "w");
  EXPECT_EQ(config.readKey, "r");
  EXPECT_EQ(load(), Config{}) << "no reserved-name check and no default key file without a configuration";
  // Required keys are still checked without a configuration file, and the message names its path
  // even though it was never read.
  EXPECT_EQ(failure({.readKey = true}), "Please provide readKey in your configuration file `" + configPath_ +
                                            "`, in key file or on the command line.");
}

TEST_F(ConfigLoad, namedKeyFileIsReadEvenWithoutConfigurationFile) {
  write("keys/my.json", R"({"writeKey": "kw", "readKey": "kr"})");
  // A named key file is resolved against the working directory and read even without a
  // configuration file, unlike the default one.
  const Config config = load({.writeKey = true, .readKey = true}, {}, "keys/my.json");
  EXPECT_EQ(config.writeKey, "kw");
  EXPECT_EQ(config.readKey, "kr");
}

TEST_F(ConfigLoad, reservedAndClashingParameterNames) {
  // Transformation names are off limits for -p parameters, so this rule makes t a clashing name.
  write("parlento.json", R"({"transformations": [{"name": "t", "source": "x"}]})");
  struct Row {
    const char *name;
    std::string expected;
  };
  const Row rows[] = {
      {"file", "Variable 'file' supplied with the command-line parameter -p is reserved and cannot be used."},
      {"autodetectLang", "Variable 'autodetectLang' supplied with the command-line parameter -p is reserved and "
                         "cannot be used."},
      {"androidFlavoredFolder", "Variable 'androidFlavoredFolder' supplied with the command-line parameter -p is "
                                "reserved and cannot be used."},
      {"t", "Variable 't' supplied with the command-line parameter -p is used as name in `transformations` and "
            "cannot be used."},
      {"free", "<no error>"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // The harmless ok entry comes first, so each row shows that every parameter is checked, not
    // only the first.
    EXPECT_EQ(failure({}, {{"ok", "1"}, {row.name, "v"}}), row.expected);
  }
}

TEST_F(ConfigLoad, parametersAreSubstitutedBeforeValidation) {
  // Placeholders are replaced in the raw text: with no parameters b falls back to main, ${key}
  // without a default stays literal, and the default of v keeps its spaces.
  write("parlento.json", R"({"branch": "${b|main}", "readKey": "${key}", "upload": {"appVersion": "${v| 3 }"}})");
  const Config byDefault = load();
  EXPECT_EQ(byDefault.branch, "main");
  EXPECT_EQ(byDefault.readKey, "${key}");
  EXPECT_EQ(byDefault.upload.appVersion, " 3 ");
  // An empty parameter value still replaces its placeholder, so readKey becomes empty rather than
  // keeping ${key}.
  const Config given = load({}, {{"b", "dev"}, {"key", ""}, {"v", "4"}}, std::nullopt);
  EXPECT_EQ(given.branch, "dev");
  EXPECT_EQ(given.readKey, "");
  // Validation sees the substituted text, so v=-1 makes appVersion -1 and fails the non-negative
  // check.
  EXPECT_EQ(failure({}, {{"v", "-1"}}),
            templated(configPath_, "The value of `upload.appVersion` must be non-negative integer (>= 0)."));
}

TEST_F(ConfigLoad, failuresOfTheConfigurationFile) {
  struct Row {
    const char *label;
    std::string content;
    std::string expected;
  };
  const Row rows[] = {
      {"array root", "[1]", templated(configPath_, "The element `` is required to be JSON object.")},
      {"nested kind", R"({"upload": {"files": ["a", {"pattern": 1, "lang": []}]}})",
       templated(configPath_, "The element `upload.files[1].lang` is required to be string.")},
      {"unexpected", R"({"force": true})", templated(configPath_, "Unexpected element: `force`.")},
      {"normaliser", R"({"conversion": {"actions": {"type": "t", "output": "o", "langExpansions": {"de": 1}}},
          "download": {"langExpansions": {"de": "x"}}})",
       "<no error>"},
      {"a key's line feed stays on the reason's line", "{\"a\\nb\\tc\": 1}",
       templated(configPath_, "Unexpected element: `a\\u000ab\\u0009c`.")},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    // Each row overwrites the same file, so rows do not depend on each other.
    write("parlento.json", row.content);
    EXPECT_EQ(failure(), row.expected);
  }
}

TEST_F(ConfigLoad, malformedTextFailsWithTheReadersReason) {
  // Control bytes outside any string make the text unparsable; the reader's wording is its own, so
  // only the template head and the presence of some reason are checked.
  write("parlento.json", " \x01\x02\t \n");
  const std::string message = failure();
  const std::string head = templated(configPath_, "");
  ASSERT_EQ(message.substr(0, head.size()), head);
  EXPECT_GT(message.size(), head.size()) << "the reader's reason follows";
}

TEST_F(ConfigLoad, byteOrderMarkIsIgnored) {
  // A leading UTF-8 byte order mark is skipped before parsing, so the object after it decodes
  // normally.
  write("parlento.json", "\xEF\xBB\xBF{\"branch\": \"b\", \"readKey\": \"r\"}");
  const Config config = load({.readKey = true});
  EXPECT_EQ(config.branch, "b");
  EXPECT_EQ(config.readKey, "r");
}

TEST_F(ConfigLoad, keyPrecedence) {
  struct Row {
    const char *label;
    const char *keyFile; // nullptr: none
    std::optional<std::string> readKey;
    std::string expected;
  };
  // Precedence for readKey is configuration, then key file, then command line, each later one
  // winning; a blank command-line value counts as absent, while an empty readKey in the key file
  // still overrides the configuration's c.
  const Row rows[] = {
      {"configuration only", nullptr, std::nullopt, "c"},
      {"key file wins over configuration", R"({"writeKey": "kw", "readKey": "k"})", std::nullopt, "k"},
      {"command line wins over key file", R"({"writeKey": "kw", "readKey": "k"})", "r", "r"},
      {"blank command line does not count", R"({"writeKey": "kw", "readKey": "k"})", "  ", "k"},
      {"empty key in key file empties it", R"({"writeKey": "kw", "readKey": ""})", std::nullopt, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    // Removing the key file first keeps a row without one from seeing the previous row's file.
    fs::remove(dir_ / "parlento.keys.json");
    write("parlento.json", R"({"writeKey": "cw", "readKey": "c"})");
    if (row.keyFile != nullptr) {
      write("parlento.keys.json", row.keyFile);
    }
    EXPECT_EQ(load({}, {}, std::nullopt, std::nullopt, row.readKey).readKey, row.expected);
  }
  // The last row's key file with an empty readKey is still on disk, so a required readKey fails
  // although both files mention it: an empty key counts as missing.
  EXPECT_EQ(failure({.readKey = true}), "Please provide readKey in your configuration file `" + configPath_ +
                                            "`, in key file or on the command line.");
  // A command-line writeKey wins over the key file's kw.
  EXPECT_EQ(load({}, {}, std::nullopt, "w").writeKey, "w");
}

TEST_F(ConfigLoad, missingKeysReadKeyFirst) {
  write("parlento.json", "{}");
  const std::string readMessage =
      "Please provide readKey in your configuration file `" + configPath_ + "`, in key file or on the command line.";
  // With both keys required and missing, readKey is reported first.
  EXPECT_EQ(failure({.writeKey = true, .readKey = true}), readMessage);
  EXPECT_EQ(failure({.writeKey = true}), "Please provide writeKey in your configuration file `" + configPath_ +
                                             "`, in key file or on the command line.");
  // Supplying readKey on the command line exposes the missing writeKey.
  EXPECT_EQ(failure({.writeKey = true, .readKey = true}, {}, std::nullopt, "r"),
            "Please provide writeKey in your configuration file `" + configPath_ +
                "`, in key file or on the command line.");
}

// A key goes into a header of every request of the run; one that no header can carry is refused by itself, not
// as a broken configuration, and only when the run needs that key.
TEST_F(ConfigLoad, aNeededKeyWithALineBreakOrNulIsRefused) {
  // The write key holds CR LF and the read key an escaped NUL; both decode as strings, and only a
  // required key is refused.
  write("parlento.json", R"({"writeKey": "w\r\nX-Injected: yes", "readKey": "r\u0000"})");
  const auto refusal = [&](ConfigRequirements requirements) {
    try {
      load(requirements);
    } catch (const cli::tools::UnsendableValueException &error) {
      return testing_support::messageText(error.message()).value_or("<no message>");
    }
    return std::string("<no refusal>");
  };
  const std::string cannot = " holds a control character (CR, LF or NUL) that cannot be sent in a header; nothing "
                             "was sent.";
  EXPECT_EQ(refusal({.readKey = true}), "The read key" + cannot);
  EXPECT_EQ(refusal({.writeKey = true}), "The write key" + cannot);
  // With both required, the read key is checked first, the same order as for missing keys.
  EXPECT_EQ(refusal({.writeKey = true, .readKey = true}), "The read key" + cannot);
  // With nothing required neither key is inspected, so the bad values load without complaint.
  EXPECT_EQ(refusal({}), "<no refusal>");
  // A command-line write key replaces the bad one before the check, so the load succeeds.
  EXPECT_EQ(load({.writeKey = true}, {}, std::nullopt, "clean").writeKey, "clean");
}

TEST_F(ConfigLoad, keyFileFailures) {
  write("parlento.json", "{}");
  write("parlento.keys.json", R"({"writeKey": "w"})");
  // A key file missing one key fails the load even when nothing is required; the message shows the
  // file name as given, not the resolved path.
  EXPECT_EQ(failure(), keyTemplated("parlento.keys.json", "The element `readKey` is required but missing."));
  write("parlento.keys.json", "{broken");
  // The reader's reason after the template varies, so only the first 80 characters are compared.
  EXPECT_EQ(failure().substr(0, 80), keyTemplated("parlento.keys.json", "").substr(0, 80));
  // The heading keeps the name as given, while the reason shows the path resolved against the
  // working directory.
  EXPECT_EQ(failure({}, {}, "missing.json"),
            keyTemplated("missing.json", "Cannot open file " + (dir_ / "missing.json").string() + "."));
  write("other.json", R"({"writeKey": 1, "readKey": true})");
  // Non-string values in a key file are kept as their literal text, so readKey true becomes
  // "true".
  EXPECT_EQ(load({}, {}, "other.json").readKey, "true");
}

TEST_F(ConfigLoad, defaultKeyFileIsLookedUpInTheWorkingDirectory) {
  // A key file in the directory the program was started in belongs to another project.
  std::string otherPattern = (fs::temp_directory_path() / "parlento-cwd-XXXXXX").string();
  ASSERT_NE(::mkdtemp(otherPattern.data()), nullptr);
  const fs::path other = otherPattern;
  std::ofstream(other / "parlento.keys.json") << R"({"writeKey": "foreign", "readKey": "foreign"})";
  // Restores the process's current directory when the block ends, even if load throws, so later
  // tests do not run inside a removed directory.
  struct CurrentDirectory {
    fs::path previous = fs::current_path();
    ~CurrentDirectory() { fs::current_path(previous); }
  };
  Config withoutKeyFile;
  Config withKeyFile;
  {
    const CurrentDirectory restore;
    // The process now runs in other, whose foreign key file must be ignored because the lookup
    // uses the global working directory.
    fs::current_path(other);
    write("parlento.json", R"({"readKey": "own"})");
    withoutKeyFile = load();
    write("parlento.keys.json", R"({"writeKey": "kw", "readKey": "kr"})");
    withKeyFile = load();
  }
  fs::remove_all(other);
  EXPECT_EQ(withoutKeyFile.readKey, "own");
  EXPECT_EQ(withKeyFile.readKey, "kr");
}

TEST_F(ConfigLoad, fullConfigurationDecodes) {
  write("parlento.json", R"({
    "$schema": "https://parlento.example/schema/parlento.json",
    "writeKey": "w", "readKey": "r", "branch": "main",
    "transformations": {"loc": {"source": "${path}", "operations": "a|b"}},
    "upload": {"type": "android", "files": ["res/values/strings.xml", {"pattern": "x/*.po", "lang": "de"}],
               "deprecate": "file", "appVersion": 3, "noSourceChanged": "en"},
    "download": {"files": {"output": "out/${lang}.json", "changeExtension": "xml"}, "excludedLangs": "fr"},
    "conversion": {"actions": {"type": "json", "output": "conv/${lang}.json", "stop": "yes"}}
  })");
  // Uses every accepted shorthand at once: transformations as a map, operations as a | string,
  // mixed file entries, a number for appVersion, yes for stop and a single conversion action
  // object.
  const Config config = load({.writeKey = true, .readKey = true, .configFile = true});
  EXPECT_EQ(config.transformations.front().operations, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(config.upload.files.size(), 2U);
  EXPECT_EQ(config.upload.appVersion, "3");
  EXPECT_EQ(config.download.files.front().changeExtension, "xml");
  ASSERT_TRUE(config.conversion.has_value());
  EXPECT_TRUE(config.conversion->actions.front().stop);
  // Encoding and decoding again must reproduce the whole loaded configuration.
  EXPECT_EQ(records::fromJson<Config>(records::toJson(config, defaultJson()), defaultJson()), config);
}

} // namespace config_test
