/*
 * Tests HelpFormatter, which builds argument and option labels, the usage line from the command's
 * path, and the full help page. The page lists visible arguments, options and subcommands, with
 * the help text wrapped into an aligned column. A help option is added under whichever of "-h" and
 * "--help" the command has not declared itself.
 */
#include "cli/platform/cmdline/HelpFormatter.hpp"

#include <gtest/gtest.h>

namespace cli::platform::cmdline {
namespace help_formatter_test {

// The label is the key in upper case. Brackets mark an optional argument, and an ellipsis marks
// any maximum above one, so a count of 2 to 3 is also "FILE...".
TEST(HelpFormatter, labelsArgumentsByCount) {
  struct Row {
    int minCount;
    int maxCount;
    std::string label;
  };
  const Row rows[] = {
      {1, 1, "FILE"}, {0, 1, "[FILE]"}, {0, -1, "[FILE]..."}, {1, -1, "FILE..."}, {2, 3, "FILE..."},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.label);
    ArgumentSpec argument{.key = "file", .minCount = row.minCount, .maxCount = row.maxCount};
    EXPECT_EQ(HelpFormatter::argumentLabel(argument), row.label);
    EXPECT_EQ(HelpFormatter::argumentName(argument), "FILE");
  }
}

// A flag takes no value, so its valueName is ignored. Options that take a value default to "TEXT",
// and repeated ones take a value too.
TEST(HelpFormatter, labelsOptionsWithValueNames) {
  struct Row {
    OptionSpec option;
    std::string label;
  };
  const Row rows[] = {
      {{.key = "a", .names = {"-q", "--quiet"}, .valueName = "IGNORED", .kind = OptionKind::Flag}, "-q, --quiet"},
      {{.key = "b", .names = {"-c", "--config"}, .valueName = "FILE"}, "-c, --config FILE"},
      {{.key = "c", .names = {"--dir"}}, "--dir TEXT"},
      {{.key = "d", .names = {"-p"}, .kind = OptionKind::Repeated}, "-p TEXT"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(HelpFormatter::optionLabel(row.option), row.label);
  }
}

// A command with subcommands ends its usage with "COMMAND [ARGS]...". A leaf ends with its own
// argument labels, and each usage line is prefixed by the full path from the root.
TEST(HelpFormatter, usageLineFollowsThePath) {
  Command root("prog");
  auto group = std::make_unique<Command>("group");
  Command *groupPtr = group.get();
  auto leaf = std::make_unique<Command>("leaf");
  leaf->addArgument({.key = "name"}).addArgument({.key = "rest", .minCount = 0, .maxCount = -1});
  Command *leafPtr = leaf.get();
  group->addSubcommand(std::move(leaf));
  root.addSubcommand(std::move(group));
  EXPECT_EQ(HelpFormatter::usageLine(root), "Usage: prog [OPTIONS] COMMAND [ARGS]...");
  EXPECT_EQ(HelpFormatter::usageLine(*groupPtr), "Usage: prog group [OPTIONS] COMMAND [ARGS]...");
  EXPECT_EQ(HelpFormatter::usageLine(*leafPtr), "Usage: prog group leaf [OPTIONS] NAME [REST]...");
  EXPECT_EQ(HelpFormatter::commandPath(*leafPtr), "prog group leaf");
}

TEST(HelpFormatter, pageListsVisibleItemsInOrder) {
  Command command("prog", "Does things with files. This help text is long enough that it has to be wrapped onto a "
                          "second line.\nA second paragraph.");
  command.addOption({.key = "proxy", .names = {"--proxy"}, .valueName = "PROXY", .help = "Configure proxy"})
      .addOption({.key = "secret", .names = {"--secret"}, .help = "Never shown", .hidden = true})
      .addOption({.key = "quiet", .names = {"-q", "--quiet"}, .kind = OptionKind::Flag})
      .addOption({.key = "long",
                  .names = {"--a-very-long-option-name-indeed"},
                  .valueName = "VALUE",
                  .help = "Its help goes below"})
      .addOption({.key = "wrap",
                  .names = {"-w"},
                  .help = "A help text that is far too long for one line of the page, so it continues on the next "
                          "line aligned with the first"});
  command.addSubcommand(std::make_unique<Command>("zeta", "Last letter, first added"));
  command.addSubcommand(std::make_unique<Command>("hidden", "Never listed", true));
  command.addSubcommand(std::make_unique<Command>("alpha"));
  // The help column starts two spaces after the longest label that fits, here 2 + 13 + 2 = 17. A
  // label too long for the column goes on its own line with its help below. Wrapping keeps every
  // line within 80 columns, and commands keep the order they were added in. Hidden items are left
  // out, and they are left out of the width too, so "zeta" is padded only to the length of
  // "alpha".
  EXPECT_EQ(HelpFormatter::helpPage(command),
            "Usage: prog [OPTIONS] COMMAND [ARGS]...\n"
            "\n"
            "  Does things with files. This help text is long enough that it has to be\n"
            "  wrapped onto a second line.\n"
            "  A second paragraph.\n"
            "\n"
            "Options:\n"
            "  --proxy PROXY  Configure proxy\n"
            "  -q, --quiet\n"
            "  --a-very-long-option-name-indeed VALUE\n"
            "                 Its help goes below\n"
            "  -w TEXT        A help text that is far too long for one line of the page, so\n"
            "                 it continues on the next line aligned with the first\n"
            "  -h, --help     Show this message and exit.\n"
            "\n"
            "Commands:\n"
            "  zeta   Last letter, first added\n"
            "  alpha\n");
}

// The command declares "-h" for its host option, so the added help option uses only "--help".
TEST(HelpFormatter, pageOfALeafShowsArgumentsAndOnlyUndeclaredHelpNames) {
  Command command("get");
  command.addOption({.key = "host", .names = {"-h", "--host"}, .valueName = "HOST", .help = "Server"})
      .addArgument({.key = "paths", .help = "What to get", .minCount = 1, .maxCount = -1});
  EXPECT_EQ(HelpFormatter::helpNames(command), std::vector<std::string>{"--help"});
  EXPECT_EQ(HelpFormatter::helpPage(command), "Usage: get [OPTIONS] PATHS...\n"
                                              "\n"
                                              "Arguments:\n"
                                              "  PATHS...  What to get\n"
                                              "\n"
                                              "Options:\n"
                                              "  -h, --host HOST  Server\n"
                                              "  --help           Show this message and exit.\n");
}

} // namespace help_formatter_test
} // namespace cli::platform::cmdline
