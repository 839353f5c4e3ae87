/*
 * Checks the prologue shared by service commands. Each parse mounts a fresh ProbeCommand under a
 * root named prog, runs the parser on an argument list that starts with the probe's name, and then
 * reads the probe's recorded fields and the global options the prologue wrote. The parser gets an
 * environment with no variables and a file reader that throws, so only the given arguments decide
 * the outcome. Global options are reset before and after every test, and the endpoint table also
 * resets them for each row.
 */
#include "cli/commands/AbstractBaseCommand.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Settings.hpp"
#include "cli/platform/cmdline/Parser.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli::commands {
namespace abstract_base_command_test {
namespace fs = std::filesystem;
namespace cmdline = platform::cmdline;

// A service command whose run only performs the prologue and records the endpoint.
class ProbeCommand : public AbstractBaseCommand {
public:
  // The check and branch choices go straight to the base, so each test decides whether the config
  // file must exist and whether --branch is listed in help.
  ProbeCommand(ConfigCheck check, BranchOption branch) : AbstractBaseCommand(check, branch, "probe", "Probe help") {}
  void run() override {
    // ran and endpoint are set only after the base run returns, so a row whose options are refused
    // leaves ran false, as the file-check rows expect.
    AbstractBaseCommand::run();
    ran = true;
    endpoint = getFinalUrl();
  }
  bool ran = false;
  std::string endpoint;
};

// One parse's outcome together with the text the parser wrote to its output and error streams.
struct Parsed {
  cmdline::Outcome outcome;
  std::string out;
  std::string err;
};

class AbstractBaseCommandTest : public ::testing::Test {
protected:
  void SetUp() override { resetGlobalOptions(); }
  void TearDown() override { resetGlobalOptions(); }

  // Builds a new root and probe on each call, so probe_ always points at the command of the latest
  // parse. Reassigning root_ destroys the previous root and its probe.
  Parsed parse(std::vector<std::string> args, ConfigCheck check = ConfigCheck::None,
               BranchOption branch = BranchOption::Shown) {
    root_ = std::make_unique<cmdline::Command>("prog");
    auto probe = std::make_unique<ProbeCommand>(check, branch);
    probe_ = probe.get();
    root_->addSubcommand(std::move(probe));
    // The subcommand name goes first so that the rest of args are read as the probe's options.
    args.insert(args.begin(), "probe");
    const cmdline::Environment environment{
        .getenv = [](const std::string &) { return std::optional<std::string>(); },
        .readFile = [](const std::string &) -> std::string { throw std::runtime_error("no files here"); }};
    std::ostringstream out;
    std::ostringstream err;
    const auto outcome = cmdline::parseAndRun(*root_, args, environment, out, err, "");
    return {outcome, out.str(), err.str()};
  }

  std::unique_ptr<cmdline::Command> root_;
  ProbeCommand *probe_ = nullptr;
};

TEST_F(AbstractBaseCommandTest, endpointChoiceFollowsTheGlobalOptions) {
  struct Row {
    std::vector<std::string> args;
    std::string expected;
    bool contentLengthDisabled;
  };
  // The rows trace the precedence. --local with a non-blank port wins over --test and -u, --test
  // wins over -u, and -u wins over the default. A blank port, as in the fifth row, falls through
  // to --test. Only the local endpoint disables content length.
  const Row rows[] = {
      {{}, std::string(settings::kDefaultUrl), false},
      {{"-u", "https://other.example/cli"}, "https://other.example/cli", false},
      {{"--test", "-u", "https://other.example/cli"}, std::string(settings::kTestingUrl), false},
      {{"--local", "9000", "--test", "-u", "x"}, "http://localhost:9000/api/connect/cli", true},
      {{"--local", "  ", "--test"}, std::string(settings::kTestingUrl), false},
      {{"-u", "a", "--url=b"}, "b", false}, // the last occurrence counts
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    // Each row starts from the default globals rather than from whatever the previous row's
    // prologue left.
    resetGlobalOptions();
    const Parsed parsed = parse(row.args);
    ASSERT_FALSE(parsed.outcome.ended) << parsed.err;
    EXPECT_EQ(probe_->endpoint, row.expected);
    EXPECT_EQ(GLOBAL_OPTION_DISABLE_CONTENT_LENGTH, row.contentLengthDisabled);
  }
}

TEST_F(AbstractBaseCommandTest, prologueCopiesWorkingDirectoryColoursAndExceptions) {
  // GLOBAL_PROXY has no option in these arguments, so it keeping its value shows the prologue
  // leaves that global alone.
  GLOBAL_PROXY = "kept";
  ASSERT_FALSE(parse({"-d", "sub/dir", "--no-colors", "--allow-exceptions"}).outcome.ended);
  EXPECT_EQ(GLOBAL_WORKING_DIR, "sub/dir");
  EXPECT_FALSE(GLOBAL_USE_COLORS);
  EXPECT_TRUE(GLOBAL_ALLOW_EXCEPTIONS);
  EXPECT_EQ(GLOBAL_PROXY, "kept");

  // A second parse without options, and with no reset in between, brings the three globals back to
  // their defaults. So the prologue writes them on every run, not only when an option is given.
  ASSERT_FALSE(parse({}).outcome.ended);
  EXPECT_EQ(GLOBAL_WORKING_DIR, "");
  EXPECT_TRUE(GLOBAL_USE_COLORS);
  EXPECT_FALSE(GLOBAL_ALLOW_EXCEPTIONS);
}

TEST_F(AbstractBaseCommandTest, globalOptionDefaults) {
  ASSERT_FALSE(parse({}).outcome.ended);
  EXPECT_EQ(probe_->config(), "parlento.json");
  EXPECT_EQ(probe_->keyFile(), "");
  EXPECT_EQ(probe_->readKey(), "");
  EXPECT_EQ(probe_->writeKey(), "");
  EXPECT_EQ(probe_->branch(), "");
  // -k accepts an empty value, which is also the default key file.
  ASSERT_FALSE(parse({"-c", "a.json", "-k", "", "-r", "R", "-w", "W", "-b", "dev"}).outcome.ended);
  EXPECT_EQ(probe_->config(), "a.json");
  EXPECT_EQ(probe_->readKey(), "R");
  EXPECT_EQ(probe_->writeKey(), "W");
  EXPECT_EQ(probe_->branch(), "dev");
}

TEST_F(AbstractBaseCommandTest, hiddenBranchOptionIsAcceptedButNotListed) {
  // With the branch option hidden, help still lists --working-dir but shows neither --branch nor
  // --allow-exceptions. The last parse shows that -b is still accepted.
  const Parsed help = parse({"--help"}, ConfigCheck::None, BranchOption::Hidden);
  EXPECT_EQ(help.outcome.status, 0);
  EXPECT_EQ(help.out.find("--branch"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--working-dir"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("--allow-exceptions"), std::string::npos) << help.out;

  const Parsed shown = parse({"--help"}, ConfigCheck::None, BranchOption::Shown);
  EXPECT_NE(shown.out.find("--branch"), std::string::npos) << shown.out;

  ASSERT_FALSE(parse({"-b", "feature"}, ConfigCheck::None, BranchOption::Hidden).outcome.ended);
  EXPECT_EQ(probe_->branch(), "feature");
}

class FileOptionsTest : public AbstractBaseCommandTest {
protected:
  void SetUp() override {
    AbstractBaseCommandTest::SetUp();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern then names the created directory.
    // A null return means no directory was made.
    std::string pattern = (fs::temp_directory_path() / "parlento-options-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "sub");
    // conf.json exists only under sub, so the same -c value is found or missed depending on -d.
    std::ofstream(dir_ / "sub" / "conf.json") << "{}";
  }
  void TearDown() override {
    // A failed test leaves its directory on disk; only a passing test removes it.
    if (!HasFailure()) {
      fs::remove_all(dir_);
    }
    AbstractBaseCommandTest::TearDown();
  }
  fs::path dir_;
};

TEST_F(FileOptionsTest, configFileMustExistOnlyWhenTheCommandAsksForIt) {
  const std::string missingDefault = (dir_ / "nothing-here").string();
  struct Row {
    std::vector<std::string> args;
    ConfigCheck check;
    std::string error; // empty: accepted
  };
  // Files are looked up relative to -d. The default parlento.json is missing from a directory that
  // does not exist, but that fails only when the command asks for an existing config. A named key
  // file must exist whatever the check, unless its name is empty.
  const Row rows[] = {
      {{"-d", missingDefault}, ConfigCheck::RequireExisting, "The config file 'parlento.json' doesn't exist."},
      {{"-d", missingDefault}, ConfigCheck::None, ""},
      {{"-d", (dir_ / "sub").string(), "-c", "conf.json"}, ConfigCheck::RequireExisting, ""},
      {{"-c", "conf.json", "-d", (dir_ / "sub").string()},
       ConfigCheck::RequireExisting,
       ""}, // -d read whatever its place
      {{"-d", dir_.string(), "-c", "conf.json"},
       ConfigCheck::RequireExisting,
       "The config file 'conf.json' doesn't exist."},
      {{"-d", dir_.string(), "-c", "sub"}, ConfigCheck::RequireExisting, ""}, // a directory passes
      {{"-d", dir_.string(), "-k", "keys.json"}, ConfigCheck::None, "The key file 'keys.json' doesn't exist."},
      {{"-d", dir_.string(), "-c", "sub", "-k", "sub/conf.json"}, ConfigCheck::RequireExisting, ""},
      {{"-d", dir_.string(), "-k", ""}, ConfigCheck::None, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Parsed parsed = parse(row.args, row.check);
    // An empty error means the row must be accepted and the probe must finish its run. Otherwise
    // the exit status is 1, the message appears on the error stream, and ran stays false.
    if (row.error.empty()) {
      EXPECT_FALSE(parsed.outcome.ended) << parsed.err;
      EXPECT_TRUE(probe_->ran);
    } else {
      EXPECT_EQ(parsed.outcome.status, 1);
      EXPECT_NE(parsed.err.find(row.error), std::string::npos) << parsed.err;
      EXPECT_FALSE(probe_->ran);
    }
  }
}

} // namespace abstract_base_command_test
} // namespace cli::commands
