/*
 * Checks what an upload-like command collects from its options. Each row builds a fresh
 * ProbeDUCommand under a root, parses the row's arguments, and compares the collected params,
 * groups and fail-on-missing-groups flag. The probe's run does nothing, so only the parsed values
 * are observed.
 */
#include "cli/commands/AbstractDUCommand.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/platform/cmdline/Parser.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli::commands {
namespace abstract_du_command_test {
namespace cmdline = platform::cmdline;

// An upload-like command whose run does nothing, so that only the parsed values are seen.
class ProbeDUCommand : public AbstractDUCommand {
public:
  ProbeDUCommand() : AbstractDUCommand("probe", "Probe help") {}
  void run() override {}
};

struct Parsed {
  cmdline::Outcome outcome;
  std::string err;
};

Parsed parse(cmdline::Command &root, std::vector<std::string> args) {
  args.insert(args.begin(), {"probe", "-c", "."}); // an existing entry satisfies the file check
  const cmdline::Environment environment{
      .getenv = [](const std::string &) { return std::optional<std::string>(); },
      .readFile = [](const std::string &) -> std::string { throw std::runtime_error("no files here"); }};
  std::ostringstream out;
  std::ostringstream err;
  const auto outcome = cmdline::parseAndRun(root, args, environment, out, err, "");
  return {outcome, err.str()};
}

TEST(AbstractDUCommand, collectsParamsAndGroupsInOrderAndSpellingsOfTheGroupFlag) {
  using Texts = std::vector<std::string>;
  struct Row {
    Texts args;
    Texts params;
    Texts groups;
    bool failOnGroups;
  };
  // The second row shows that -p and --param feed one list that keeps order and duplicates, while
  // bare words become groups. The last three rows give three spellings of the same flag.
  const Row rows[] = {
      {{}, {}, {}, false},
      {{"-p", "a:1", "g1", "--param", "b", "g2", "-p", "a:1"}, {"a:1", "b", "a:1"}, {"g1", "g2"}, false},
      {{"--failOnMissingGroups"}, {}, {}, true},
      {{"--failonmissinggroups"}, {}, {}, true},
      {{"--fail_on_missing_groups", "g"}, {}, {"g"}, true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    cmdline::Command root("prog");
    auto owned = std::make_unique<ProbeDUCommand>();
    ProbeDUCommand *probe = owned.get();
    root.addSubcommand(std::move(owned));
    const Parsed parsed = parse(root, row.args);
    ASSERT_FALSE(parsed.outcome.ended) << parsed.err;
    EXPECT_EQ(probe->params(), row.params);
    EXPECT_EQ(probe->groups(), row.groups);
    EXPECT_EQ(probe->failOnGroups(), row.failOnGroups);
    // No row passes simulate, quiet or force, so all three must stay off.
    EXPECT_FALSE(probe->simulate() || probe->quiet() || probe->force());
  }
  // No fixture resets the global options for this test, so it resets them itself once all rows
  // have run.
  resetGlobalOptions();
}

} // namespace abstract_du_command_test
} // namespace cli::commands
