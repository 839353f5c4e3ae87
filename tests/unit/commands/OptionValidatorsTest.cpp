/*
 * Checks the option validators, each of which throws UsageError with a fixed message to reject a
 * value. rejection turns a call into its message or none, so every row can be compared with one
 * expected optional. FileValidatorsTest builds a fresh temporary tree holding sub/folder and
 * sub/conf.json for the file-existence checks and removes it afterwards.
 */
#include "cli/commands/OptionValidators.hpp"

#include "cli/platform/cmdline/UsageError.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace cli::commands {
namespace option_validators_test {
namespace fs = std::filesystem;
using platform::cmdline::UsageError;

// The message of the UsageError that `check` throws, none when it accepts.
template <class Check> std::optional<std::string> rejection(Check check) {
  // Only UsageError is caught; any other exception escapes and fails the test.
  try {
    check();
  } catch (const UsageError &e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

// One leading sign is allowed, so "+5" and "-0" pass but "-1" does not. Surrounding spaces are
// rejected unless the whole value is blank. The range ends at 2147483647, so "2147483648" fails,
// and "-2147483648" fails for being negative.
TEST(OptionValidators, appVersionAcceptsOnlyBlankOrNonNegative32BitIntegers) {
  const std::string kMessage = "Please provide valid app-version. It must be non-negative integer number.";
  struct Row {
    std::string value;
    bool accepted;
  };
  const Row rows[] = {
      {"5", true},
      {"+5", true},
      {"", true},
      {"   ", true},
      {"0", true},
      {"-0", true},
      {"2147483647", true},
      {"007", true},
      {"-1", false},
      {"1.5", false},
      {" 5", false},
      {"5 ", false},
      {"2147483648", false},
      {"-2147483648", false},
      {"+", false},
      {"-", false},
      {"++5", false},
      {"+-5", false},
      {"abc", false},
      {"0x10", false},
      {"1e3", false},
      {"5a", false},
      {"99999999999999999999", false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE("value '" + row.value + "'");
    const auto message = rejection([&] { validateAppVersion(row.value); });
    if (row.accepted) {
      EXPECT_EQ(message, std::nullopt);
    } else {
      EXPECT_EQ(message, kMessage);
    }
  }
}

TEST(OptionValidators, languagesMustNotBeBlank) {
  EXPECT_EQ(rejection([] { validateSourceLanguage(" "); }), "Please provide a source language using --from");
  EXPECT_EQ(rejection([] { validateTargetLanguage(""); }), "Please provide a target language using --to");
  EXPECT_EQ(rejection([] { validateSourceLanguage("en"); }), std::nullopt);
  EXPECT_EQ(rejection([] { validateTargetLanguage("cs"); }), std::nullopt);
}

class FileValidatorsTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "parlento-validators-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, which is why it gets the string's writable buffer;
    // afterwards pattern names the created directory.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "sub" / "folder");
    std::ofstream(dir_ / "sub" / "conf.json") << "{}";
  }
  void TearDown() override {
    // A failed test leaves the tree on disk so it can be inspected.
    if (!HasFailure()) {
      fs::remove_all(dir_);
    }
  }
  fs::path dir_;
};

// The value is joined under the -d directory; an empty -d falls back to the process's current
// directory, where an absolute path also works. The message quotes the value as the user gave it.
TEST_F(FileValidatorsTest, filesAreLookedUpUnderTheWorkingDirectoryAndNamedAsGiven) {
  const std::string sub = (dir_ / "sub").string();
  struct Row {
    std::string workingDirectory;
    std::string value;
    bool exists;
  };
  const Row rows[] = {
      {sub, "conf.json", true},
      {sub + "/", "./conf.json", true},
      {sub, "/conf.json", true}, // the part is relative to the working directory even with a leading slash
      {sub, "folder", true},     // a directory passes
      {"", (dir_ / "sub" / "conf.json").string(), true},
      {sub, "missing.json", false},
      {"", "conf.json", false}, // not in the current directory of the test
      {(dir_ / "nowhere").string(), "conf.json", false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE("-d '" + row.workingDirectory + "' value '" + row.value + "'");
    const auto config = rejection([&] { validateConfigFile(row.workingDirectory, row.value); });
    const auto keys = rejection([&] { validateKeyFile(row.workingDirectory, row.value); });
    if (row.exists) {
      EXPECT_EQ(config, std::nullopt);
      EXPECT_EQ(keys, std::nullopt);
    } else {
      EXPECT_EQ(config, "The config file '" + row.value + "' doesn't exist.");
      EXPECT_EQ(keys, "The key file '" + row.value + "' doesn't exist.");
    }
  }
}

// A blank key file value is accepted without any lookup, even under a directory that does not
// exist.
TEST_F(FileValidatorsTest, blankKeyFileIsNotChecked) {
  EXPECT_EQ(rejection([&] { validateKeyFile((dir_ / "nowhere").string(), ""); }), std::nullopt);
  EXPECT_EQ(rejection([&] { validateKeyFile((dir_ / "nowhere").string(), "  "); }), std::nullopt);
}

} // namespace option_validators_test
} // namespace cli::commands
