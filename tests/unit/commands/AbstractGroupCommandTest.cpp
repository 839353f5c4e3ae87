/*
 * Checks how a group command hands its global options to the subcommand below it. Each run mounts
 * a CaptureCommand under the group and the group under a root, then parses the group's name, the
 * given options and finally capture. The capture's run copies what sharedOptionsOf returns for it,
 * and the test compares that map of option names to values. The last test calls subcommands
 * directly, outside any parse, to show that the lookups fail until the group has filled its shared
 * options.
 */
#include "cli/commands/AbstractGroupCommand.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Settings.hpp"
#include "cli/commands/BatchCommand.hpp"
#include "cli/commands/BranchCommand.hpp"
#include "cli/platform/cmdline/Parser.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli::commands {
namespace abstract_group_command_test {
namespace cmdline = platform::cmdline;

// A subcommand that keeps a copy of what its group shared with it.
class CaptureCommand : public cmdline::Command {
public:
  CaptureCommand() : Command("capture") {}
  // sharedOptionsOf reaches the options through the command's group. It throws std::logic_error
  // for a command without a group, or one whose group has not run, as the last test shows.
  void run() override { seen = AbstractGroupCommand::sharedOptionsOf(*this); }
  SharedOptions seen;
};

class AbstractGroupCommandTest : public ::testing::Test {
protected:
  void SetUp() override { resetGlobalOptions(); }
  void TearDown() override { resetGlobalOptions(); }

  // Runs "<group> args... capture" and returns what the subcommand saw.
  SharedOptions runGroup(std::unique_ptr<AbstractGroupCommand> group, std::vector<std::string> args) {
    auto capture = std::make_unique<CaptureCommand>();
    CaptureCommand *seen = capture.get();
    group->addSubcommand(std::move(capture));
    // The name is read before the group is moved into the root, since group is empty after the
    // move.
    const std::string name = group->name();
    cmdline::Command root("prog");
    root.addSubcommand(std::move(group));
    args.insert(args.begin(), name);
    // capture comes last, so every option before it is parsed by the group.
    args.push_back("capture");
    const cmdline::Environment environment{
        .getenv = [](const std::string &) { return std::optional<std::string>(); },
        .readFile = [](const std::string &) -> std::string { throw std::runtime_error("no files here"); }};
    std::ostringstream out;
    std::ostringstream err;
    const auto outcome = cmdline::parseAndRun(root, args, environment, out, err, "");
    // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
    // value. After a failed parse the function returns whatever capture held before any run.
    EXPECT_FALSE(outcome.ended) << err.str();
    return seen->seen;
  }
};

TEST_F(AbstractGroupCommandTest, groupSharesItsGlobalOptionsWithTheSubcommand) {
  const SharedOptions defaults = runGroup(std::make_unique<BatchCommand>(), {});
  // With no options every key is still present, holding an empty string where nothing was given.
  EXPECT_EQ(defaults, (SharedOptions{{"url", std::string(settings::kDefaultUrl)},
                                     {"config", "parlento.json"},
                                     {"keyFile", ""},
                                     {"readKey", ""},
                                     {"writeKey", ""},
                                     {"branch", ""}}));

  const SharedOptions given = runGroup(std::make_unique<BatchCommand>(),
                                       {"-c", "other.json", "-k", "", "-r", "R", "-w", "W", "-b", "develop", "--test"});
  EXPECT_EQ(given, (SharedOptions{{"url", std::string(settings::kTestingUrl)},
                                  {"config", "other.json"},
                                  {"keyFile", ""},
                                  {"readKey", "R"},
                                  {"writeKey", "W"},
                                  {"branch", "develop"}}));
}

TEST_F(AbstractGroupCommandTest, branchGroupAcceptsButDropsTheBranchOption) {
  // BranchCommand accepts -b on the command line, but the map it shares has no branch key at all,
  // not an empty one.
  const SharedOptions seen = runGroup(std::make_unique<BranchCommand>(), {"-b", "feature"});
  EXPECT_EQ(seen.count("branch"), 0u);
  EXPECT_EQ(seen.at("config"), "parlento.json");
}

TEST_F(AbstractGroupCommandTest, groupRunsThePrologueAndTheEndpointChoice) {
  const SharedOptions seen =
      runGroup(std::make_unique<BatchCommand>(), {"--local", "8080", "-d", "sub", "--no-colors"});
  // --local with a port sets the local endpoint and disables content length just as it does for a
  // single command, and -d and --no-colors reach the globals too.
  EXPECT_EQ(seen.at("url"), "http://localhost:8080/api/connect/cli");
  EXPECT_TRUE(GLOBAL_OPTION_DISABLE_CONTENT_LENGTH);
  EXPECT_EQ(GLOBAL_WORKING_DIR, "sub");
  EXPECT_FALSE(GLOBAL_USE_COLORS);
}

TEST_F(AbstractGroupCommandTest, subcommandWithoutAGroupRunFails) {
  CaptureCommand detached;
  EXPECT_THROW(detached.run(), std::logic_error);
  BatchCommand group;
  auto capture = std::make_unique<CaptureCommand>();
  CaptureCommand *child = capture.get();
  group.addSubcommand(std::move(capture));
  EXPECT_THROW(child->run(), std::logic_error); // the group has not run
  // Writing into the group's map directly makes url available without a run. requireShared then
  // finds url but throws for the missing config, while findShared returns nullopt instead of
  // throwing.
  group.sharedOptions()["url"] = "u";
  EXPECT_THROW(AbstractGroupCommand::requireShared(*child, "config"), std::logic_error);
  EXPECT_EQ(AbstractGroupCommand::requireShared(*child, "url"), "u");
  EXPECT_EQ(AbstractGroupCommand::findShared(*child, "branch"), std::nullopt);
}

} // namespace abstract_group_command_test
} // namespace cli::commands
