/*
 * Checks the branch command group: which subcommands it registers, how options and positional
 * arguments reach the impl object each subcommand builds, and which command lines fail before
 * anything runs. Tests give a whole command line to the fixture's parse, which also runs the
 * chosen operation. They then use sub<T>(name) to look up a registered subcommand by name as its
 * concrete type and call buildImpl on the state the parse left in it. Built impls are compared
 * with == against impls constructed directly, or read through path, body, request and the fail
 * flags. ExceptionProcessor::exitCode shows how far each run got.
 */
#include "cli/commands/BranchCommand.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/Settings.hpp"
#include "cli/platform/cmdline/Parser.hpp"
#include "support/CommandGroupFixture.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli::commands {
namespace branch_command_test {
namespace cmdline = platform::cmdline;
using impl::BranchCreateImpl;
using impl::BranchDeleteImpl;
using impl::BranchListImpl;
using impl::BranchMainImpl;
using impl::BranchMergeImpl;
using impl::BranchRenameImpl;
using impl::BranchSeparateImpl;

// The endpoint expected in every impl built from a line without -u, as in the empty and analyze
// cases.
const std::string kUrl(settings::kDefaultUrl);
// Where a run that has its key sends its request: the discard port on the loopback host, where nothing listens.
const std::string kClosed = "http://127.0.0.1:9/cli";

using Parsed = testing_support::ParsedLine;

// The fixture instantiated for BranchCommand supplies group, parse and sub.
class BranchCommandTest : public testing_support::CommandGroupFixture<BranchCommand> {
protected:
  // Used for analyze, conflicts, failures and merge, which the tests reach through the same
  // MergeBasedCommand type.
  BranchMergeImpl merge(const std::string &name) { return sub<BranchCommand::MergeBasedCommand>(name).buildImpl(); }
};

// Order matters because help and the group's subcommand list show them as registered, and none of
// the eleven may be hidden.
TEST_F(BranchCommandTest, registersTheElevenSubcommandsInOrder) {
  std::vector<std::string> names;
  for (const auto &command : group->subcommands()) {
    names.push_back(command->name());
    EXPECT_FALSE(command->hidden());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"create", "empty", "list", "analyze", "conflicts", "failures", "merge",
                                             "rename", "main", "separate", "delete"}));
  EXPECT_EQ(sub<cmdline::Command>("analyze").help(), "List changes to be applied for branch merging");
  EXPECT_EQ(sub<cmdline::Command>("main").help(), "Promote the branch to be the main branch");
}

// Options given to the group before the subcommand name must reach the subcommand's impl, and the
// two positionals fill its branch fields.
TEST_F(BranchCommandTest, changesReceiveTheGroupsOptionsAndTheirArguments) {
  // The expected impl below holds no "ignored", so create builds its impl without the -b value.
  ASSERT_FALSE(
      parse({"-u", kClosed, "-w", "W", "-c", "other.json", "-b", "ignored", "create", "dev", "feature"}).outcome.ended);
  EXPECT_EQ(ExceptionProcessor::exitCode, 60) << "the key was found, so the request was tried";
  // Plain create leaves both trailing flags false, while the empty row of the next test, with
  // --async, sets both true.
  EXPECT_TRUE(sub<BranchCommand::CreateCommand>("create").buildImpl() ==
              BranchCreateImpl(kClosed, "other.json", "", "W", "", "dev", "feature", false, false));
  EXPECT_EQ(sub<BranchCommand::CreateCommand>("create").buildImpl().path(), "/v2/branches/create");
}

// One row per mutating subcommand, giving the URL path and the exact JSON body its impl produces.
// The empty row also shows that the async flag becomes a query parameter rather than a body field.
TEST_F(BranchCommandTest, eachChangeBuildsItsOperation) {
  struct Row {
    std::vector<std::string> args;
    std::string path;
    std::string body;
  };
  const Row rows[] = {
      {{"empty", "--async", "dev", "f"},
       "/v2/branches/create?async=true",
       R"({"source":"dev","target":"f","empty":true})"},
      {{"rename", "old", "new"}, "/v2/branches/rename", R"({"branch":"old","name":"new"})"},
      {{"main", "feature", "legacy"}, "/v2/branches/main", R"({"branch":"feature","name":"legacy"})"},
      {{"separate", "x"}, "/v2/branches/separate", R"({"branch":"x"})"},
      {{"delete", "x"}, "/v2/branches/delete", R"({"branch":"x"})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.args.front());
    // Reset on every row so that each expectation reflects only this row's run.
    ExceptionProcessor::exitCode = 0;
    ASSERT_FALSE(parse(row.args).outcome.ended);
    EXPECT_EQ(ExceptionProcessor::exitCode, 50) << "the operation runs and misses the write key";
    std::string path;
    std::string body;
    const std::string &name = row.args.front();
    // "empty" is built by a CreateCommand: it posts to the create path with "empty":true in the
    // body.
    if (name == "empty") {
      const BranchCreateImpl built = sub<BranchCommand::CreateCommand>(name).buildImpl();
      // With no -u or -c on the line, the defaults kUrl and "parlento.json" appear.
      EXPECT_TRUE(built == BranchCreateImpl(kUrl, "parlento.json", "", "", "", "dev", "f", true, true));
      path = built.path();
      body = built.body();
    } else if (name == "rename") {
      const BranchRenameImpl built = sub<BranchCommand::RenameCommand>(name).buildImpl();
      path = built.path();
      body = built.body();
    } else if (name == "main") {
      const BranchMainImpl built = sub<BranchCommand::MainCommand>(name).buildImpl();
      path = built.path();
      body = built.body();
    } else if (name == "separate") {
      const BranchSeparateImpl built = sub<BranchCommand::SeparateCommand>(name).buildImpl();
      path = built.path();
      body = built.body();
    } else {
      const BranchDeleteImpl built = sub<BranchCommand::DeleteCommand>(name).buildImpl();
      path = built.path();
      body = built.body();
    }
    EXPECT_EQ(path, row.path);
    EXPECT_EQ(body, row.body);
  }
}

// -k with an empty value is still accepted. List's impl has only the five shared fields, ending
// with the -r value, and no branch arguments or flags.
TEST_F(BranchCommandTest, listTakesOnlyTheSharedOptions) {
  ASSERT_FALSE(parse({"-u", kClosed, "-k", "", "-r", "R", "list"}).outcome.ended);
  EXPECT_TRUE(sub<BranchCommand::ListCommand>("list").buildImpl() ==
              BranchListImpl(kClosed, "parlento.json", "", "", "R"));
}

// A table from --strategy to the four conflict settings of the request. For example, "time" sets
// force and time-based, "time-bidi" adds bidirectional on merge, and "source" or "target" put
// their own name in resolveConflicts. "reference" on analyze clears force. For failures, every
// strategy tried gives "skip" with force and no time flags.
TEST_F(BranchCommandTest, strategiesMapToTheConflictSettings) {
  struct Row {
    std::string command;
    std::string strategy;
    std::string resolve;
    bool force;
    bool timeBased;
    bool bidirectional;
  };
  const Row rows[] = {
      {"analyze", "skip", "skip", true, false, false},       {"analyze", "reference", "skip", false, false, false},
      {"conflicts", "time", "skip", true, true, false},      {"merge", "time-bidi", "skip", true, true, true},
      {"merge", "source", "source", true, false, false},     {"analyze", "target", "target", true, false, false},
      {"failures", "time-bidi", "skip", true, false, false}, {"failures", "reference", "skip", true, false, false},
      {"failures", "target", "skip", true, false, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.command + " " + row.strategy);
    ASSERT_FALSE(parse({row.command, "--strategy", row.strategy, "dev", "main"}).outcome.ended);
    const models::MergeBranches request = merge(row.command).request();
    EXPECT_EQ(request.resolveConflicts, row.resolve);
    EXPECT_EQ(request.forceConflicts, row.force);
    EXPECT_EQ(request.timeBasedConflicts, row.timeBased);
    EXPECT_EQ(request.timeBasedBidirectional, row.bidirectional);
  }
}

TEST_F(BranchCommandTest, defaultAnalysisRequestAndOperation) {
  ASSERT_FALSE(parse({"analyze", "dev", "main"}).outcome.ended);
  EXPECT_EQ(ExceptionProcessor::exitCode, 50) << "the analysis needs the read key";
  // Default-constructed apart from the two branch names, so with no options every other request
  // field must keep its default.
  models::MergeBranches expected;
  expected.branch1 = "dev";
  expected.branch2 = "main";
  EXPECT_TRUE(merge("analyze") ==
              BranchMergeImpl(kUrl, "parlento.json", "", "", "", "analysis", expected, true, true, false));
}

// The negating flags clear the create fields, and list options are split on commas with each item
// trimmed. Inner empty items stay, so " cs ,de,, fr" gives cs, de, "", fr.
TEST_F(BranchCommandTest, flagsAndListsReachTheRequest) {
  ASSERT_FALSE(parse({"merge", "--no-new-files", "--no-new-langs", "--no-new-keys", "--deprecate-missing",
                      "--conflicts-only", "--skip-existing", "--dont-report-conflicts", "--no-fail-on-conflicts",
                      "--no-fail-on-failures", "--langs", " cs ,de,, fr", "--keys", "_a1,,_a2", "--async", "s", "t"})
                   .outcome.ended);
  const BranchMergeImpl built = merge("merge");
  const models::MergeBranches &request = built.request();
  EXPECT_FALSE(request.createFiles);
  EXPECT_FALSE(request.createLangs);
  EXPECT_FALSE(request.createPhrases);
  EXPECT_TRUE(request.deprecateMissing && request.conflictsOnly && request.skipExisting && request.dontReportConflicts);
  EXPECT_EQ(request.langs, (std::vector<std::string>{"cs", "de", "", "fr"}));
  EXPECT_EQ(request.phrases, (std::vector<std::string>{"_a1", "", "_a2"}));
  EXPECT_TRUE(built.async());
  EXPECT_EQ(built.operation(), "merge");

  // A value that is blank after trimming gives no list at all rather than an empty one, for both
  // --langs and --keys.
  ASSERT_FALSE(parse({"analyze", "--langs", " \t ", "--keys", "", "s", "t"}).outcome.ended);
  EXPECT_FALSE(merge("analyze").request().langs.has_value());
  EXPECT_FALSE(merge("analyze").request().phrases.has_value());
}

// Merge never fails on what it finds, while the conflicts and failures listings fail on both by
// default. Each --no-fail-on flag clears only its own setting.
TEST_F(BranchCommandTest, onlyTheListingsFailOnTheirFindings) {
  struct Row {
    std::vector<std::string> args;
    bool failOnConflicts;
    bool failOnFailures;
  };
  const Row rows[] = {
      {{"merge", "s", "t"}, false, false},
      {{"conflicts", "s", "t"}, true, true},
      {{"conflicts", "--no-fail-on-conflicts", "s", "t"}, false, true},
      {{"failures", "--no-fail-on-failures", "s", "t"}, true, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.args.front() + " " + row.args[1]);
    ASSERT_FALSE(parse(row.args).outcome.ended);
    const BranchMergeImpl built = merge(row.args.front());
    EXPECT_EQ(built.failOnConflicts(), row.failOnConflicts);
    EXPECT_EQ(built.failOnFailures(), row.failOnFailures);
  }
}

// Each line must end the parse with status 1 while exitCode stays 0, so no operation ran. The
// lines are: a strategy in the wrong case, merge with one branch, list with an argument, rename
// with a group option after the subcommand name, separate with no branch, and create with a
// merge-only option.
TEST_F(BranchCommandTest, usageErrorsStopBeforeAnyRun) {
  const std::vector<std::vector<std::string>> lines = {
      {"analyze", "--strategy", "Skip", "s", "t"},
      {"merge", "s"},
      {"list", "extra"},
      {"rename", "a", "b", "-w", "W"},
      {"separate"},
      {"create", "--strategy", "skip", "a", "b"},
  };
  for (const auto &args : lines) {
    SCOPED_TRACE(args.front());
    const Parsed parsed = parse(args);
    EXPECT_TRUE(parsed.outcome.ended);
    EXPECT_EQ(parsed.outcome.status, 1);
    EXPECT_EQ(ExceptionProcessor::exitCode, 0);
  }
  // The message names the six accepted strategies in this order.
  EXPECT_NE(parse({"analyze", "--strategy", "Skip", "s", "t"})
                .err.find("The value must be one of: `skip`, `reference`, `time`, `time-bidi`, `source`, `target`."),
            std::string::npos);
}

TEST_F(BranchCommandTest, hiddenOptionsDependOnTheOperation) {
  // Throws when the key is absent, so a renamed option fails the test instead of reading as not
  // hidden.
  const auto hidden = [&](const std::string &command, const std::string &key) {
    for (const auto &option : sub<cmdline::Command>(command).options()) {
      if (option.key == key) {
        return option.hidden;
      }
    }
    throw std::logic_error("no option " + key);
  };
  // Merge shows the report and async options and hides the two fail switches; the three listings
  // do the reverse. --strategy is visible on all four.
  for (const std::string command : {"analyze", "conflicts", "failures", "merge"}) {
    SCOPED_TRACE(command);
    const bool merge = command == "merge";
    EXPECT_EQ(hidden(command, "noFailOnConflicts"), merge);
    EXPECT_EQ(hidden(command, "noFailOnFailures"), merge);
    EXPECT_EQ(hidden(command, "dontReportConflicts"), !merge);
    EXPECT_EQ(hidden(command, "async"), !merge);
    EXPECT_FALSE(hidden(command, "strategy"));
  }
}

} // namespace branch_command_test
} // namespace cli::commands
