/*
 * Checks the batch group and its approve, translate and tm subcommands through a shared fixture.
 * parse runs the group with a list of arguments, sub fetches a subcommand by name, and its
 * buildImpl gives the operation object, which is compared with one built from expected values. One
 * set of rows must be refused before any operation starts, which ExceptionProcessor::exitCode
 * staying zero shows. The others must be accepted, with every option handed on unchanged. Global
 * options are accepted before the subcommand name and refused after it.
 */
#include "cli/commands/BatchCommand.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/Settings.hpp"
#include "support/CommandGroupFixture.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cli::commands {
namespace batch_command_test {
using impl::batch::ApproveImpl;
using impl::batch::TmImpl;
using impl::batch::TranslateBatchImpl;

// The expected endpoint for every accepted row, since none of them changes the URL.
const std::string kUrl(settings::kDefaultUrl);

using BatchCommandTest = testing_support::CommandGroupFixture<BatchCommand>;
using Parsed = testing_support::ParsedLine;

TEST_F(BatchCommandTest, registersTheThreeSubcommandsInOrderWithTheirHelp) {
  std::vector<std::pair<std::string, std::string>> seen;
  for (const auto &command : group->subcommands()) {
    seen.emplace_back(command->name(), command->help());
  }
  // Names and help texts are compared as ordered pairs, so a change in registration order fails as
  // well.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                      {"approve", "Approve translations for a language"},
                      {"translate", "Machine translate phrases for a language"},
                      {"tm", "Apply translation memory (Qavo) to phrases for a language"}}));
  EXPECT_EQ(group->help(), "Batch operations on phrases");
}

TEST_F(BatchCommandTest, approvalTypesAreFilterMajor) {
  // Filter-major means each of all, human and qrt is paired with single, latest, qrt and human in
  // turn: 3 by 4 gives twelve types.
  EXPECT_EQ(BatchCommand::ApproveSubcommand::approvalTypes(),
            (std::vector<std::string>{"all:single", "all:latest", "all:qrt", "all:human", "human:single",
                                      "human:latest", "human:qrt", "human:human", "qrt:single", "qrt:latest",
                                      "qrt:qrt", "qrt:human"}));
}

TEST_F(BatchCommandTest, rejectsBadOptionValuesBeforeAnythingRuns) {
  const std::string types = "Type must be: 'all:single', 'all:latest', 'all:qrt', 'all:human', 'human:single', "
                            "'human:latest', 'human:qrt', 'human:human', 'qrt:single', 'qrt:latest', 'qrt:qrt', "
                            "'qrt:human'";
  struct Row {
    std::vector<std::string> args;
    std::string message;
  };
  // Blank values count as missing. --type is matched case-sensitively and must hold both parts,
  // and engine names are matched exactly, so DeepL is refused although deepl is allowed. The last
  // three rows expect only the offending flag's name in the message.
  const Row rows[] = {
      {{"approve"}, "Please provide a language using --lang"},
      {{"approve", "--lang", "  "}, "Please provide a language using --lang"},
      {{"tm", "--lang", "\t"}, "Please provide a language using --lang"},
      {{"translate", "--engine", "google"}, "Please provide a language using --lang"},
      {{"approve", "--lang", "de", "--type", "ALL:LATEST"}, types},
      {{"approve", "--lang", "de", "--type", "all"}, types},
      {{"translate", "--lang", "de"}, "Please provide an engine using --engine"},
      {{"translate", "--lang", "de", "--engine", " "}, "Please provide an engine using --engine"},
      {{"translate", "--lang", "de", "--engine", "DeepL"},
       "Invalid engine 'DeepL'. Allowed: google, amazon, azure, deepl, parlentoAi"},
      // Global options belong to the group, before the subcommand name.
      {{"tm", "--lang", "de", "-b", "release"}, "-b"},
      {{"approve", "--lang", "de", "--url", "x"}, "--url"},
      {{"approve", "--lang"}, "--lang"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Parsed parsed = parse(row.args);
    EXPECT_TRUE(parsed.outcome.ended);
    EXPECT_EQ(parsed.outcome.status, 1);
    EXPECT_NE(parsed.err.find(row.message), std::string::npos) << parsed.err;
    EXPECT_EQ(ExceptionProcessor::exitCode, 0) << "the operation must not have run";
  }
}

TEST_F(BatchCommandTest, approveHandsOverDefaultsAndAlwaysAllVersions) {
  // The first boolean is true here, and both argument lists in the loop must produce it, with or
  // without --all-versions.
  const ApproveImpl defaults(kUrl, "parlento.json", "", "", "", "de", "all:latest", true, false, false, false, "all",
                             "");
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"approve", "--lang", "de"},
        std::vector<std::string>{"approve", "--lang", "de", "--all-versions"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Parsed parsed = parse(args);
    ASSERT_FALSE(parsed.outcome.ended) << parsed.err;
    EXPECT_EQ(ExceptionProcessor::exitCode, 50) << "the run starts the operation, which misses the write key";
    EXPECT_TRUE(sub<BatchCommand::ApproveSubcommand>("approve").buildImpl() == defaults);
  }
}

TEST_F(BatchCommandTest, approvePassesEveryOptionUnchanged) {
  // --phrases keeps its surrounding spaces, so the value is handed over untrimmed.
  const Parsed parsed = parse({"approve", "--lang", "cs", "--type", "qrt:human", "--process-approved",
                               "--deprecated", "--hidden", "--phrases", " 1,2 "});
  ASSERT_FALSE(parsed.outcome.ended) << parsed.err;
  EXPECT_TRUE(sub<BatchCommand::ApproveSubcommand>("approve").buildImpl() ==
              ApproveImpl(kUrl, "parlento.json", "", "", "", "cs", "qrt:human", true, true, true, true, " 1,2 ", ""));
}

TEST_F(BatchCommandTest, translateHandsOverItsOptions) {
  struct Row {
    std::vector<std::string> args;
    TranslateBatchImpl expected;
  };
  // Only the first row gives --source-lang, so the second expects an empty source language. ALL
  // stays upper-case in --phrases.
  const Row rows[] = {
      {{"translate", "--lang", "de", "--engine", "parlentoAi", "--source-lang", "en"},
       TranslateBatchImpl(kUrl, "parlento.json", "", "", "", "de", "parlentoAi", false, false, false, "en", false,
                          false, "all", "")},
      {{"translate", "--lang", "fr", "--engine", "deepl", "--approve", "--source-changed", "--waiting-for-review",
        "--deprecated", "--hidden", "--phrases", "ALL"},
       TranslateBatchImpl(kUrl, "parlento.json", "", "", "", "fr", "deepl", true, true, true, "", true, true, "ALL",
                          "")},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Parsed parsed = parse(row.args);
    ASSERT_FALSE(parsed.outcome.ended) << parsed.err;
    EXPECT_TRUE(sub<BatchCommand::TranslateSubcommand>("translate").buildImpl() == row.expected);
  }
}

TEST_F(BatchCommandTest, tmHandsOverItsOptionsAndTheGroupsBranch) {
  // -b and -c come before tm, so the group reads them and the tm operation receives the branch and
  // config from the group's shared options.
  std::vector<std::string> args = {"-b", "release", "-c", "other.json", "tm", "--lang", "de", "--source-projects",
                                   "12,34", "--external-only"};
  const Parsed parsed = parse(args);
  ASSERT_FALSE(parsed.outcome.ended) << parsed.err;
  EXPECT_TRUE(sub<BatchCommand::TmSubcommand>("tm").buildImpl() ==
              TmImpl(kUrl, "other.json", "", "", "", "de", false, "12,34", false, true, false, false, false, "all",
                     "release"));
}

TEST_F(BatchCommandTest, deprecatedIsAcceptedButHiddenFromHelp) {
  // --deprecated must be missing from each help text, although the approve row above passes it and
  // it is accepted.
  for (const char *name : {"approve", "translate", "tm"}) {
    SCOPED_TRACE(name);
    const Parsed parsed = parse({name, "--help"});
    EXPECT_TRUE(parsed.outcome.ended);
    EXPECT_EQ(parsed.outcome.status, 0);
    EXPECT_EQ(parsed.out.find("--deprecated"), std::string::npos) << parsed.out;
    EXPECT_NE(parsed.out.find("--hidden"), std::string::npos) << parsed.out;
  }
}

} // namespace batch_command_test
} // namespace cli::commands
