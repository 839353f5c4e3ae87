#include "cli/platform/cmdline/Parser.hpp"

#include "cli/platform/cmdline/CompletionScript.hpp"
#include "cli/platform/cmdline/HelpFormatter.hpp"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <stdexcept>

namespace cli::platform::cmdline {
namespace parser_test {

using Log = std::vector<std::string>;

// A command that records its validate() and run() calls, and may reject the line from validate().
class RecordingCommand : public Command {
public:
  RecordingCommand(std::string name, Log &log, std::string help = {}, bool hidden = false)
      : Command(std::move(name), std::move(help), hidden), log_(log) {}
  void run() override { log_.push_back("run:" + name()); }
  void validate() override {
    log_.push_back("validate:" + name());
    if (!rejectWith.empty()) {
      throw UsageError(rejectWith);
    }
  }
  bool invokeWithoutSubcommand() const override { return runsAlone; }
  bool printHelpOnEmptyArgs() const override { return helpWhenEmpty; }

  std::string rejectWith;
  bool runsAlone = false;
  bool helpWhenEmpty = false;

private:
  Log &log_;
};

// prog [--proxy] { upload [-d] [-q] [-s] [-p]... [-c] [--url] [GROUPS]... | copy SOURCE... TARGET
//                | branch [-b] { list | delete NAME } | dump (hidden) }
struct Tree {
  Log log;
  std::unique_ptr<RecordingCommand> root;
  RecordingCommand *upload = nullptr;
  RecordingCommand *copy = nullptr;
  RecordingCommand *branch = nullptr;
  RecordingCommand *list = nullptr;
  RecordingCommand *remove = nullptr;
  RecordingCommand *dump = nullptr;
  std::string missingConfig = "absent.json"; // the config validator rejects this value

  Tree() {
    root = std::make_unique<RecordingCommand>("prog", log);
    root->helpWhenEmpty = true;
    root->addOption({.key = "proxy",
                     .names = {"--proxy"},
                     .valueName = "PROXY",
                     .help = "Configure proxy",
                     .validator = [this](const std::string &v) { log.push_back("validator:proxy=" + v); }});

    auto uploadCommand = std::make_unique<RecordingCommand>("upload", log, "Upload files");
    upload = uploadCommand.get();
    upload->addOption({.key = "dir", .names = {"-d", "--working-dir"}, .help = "Working directory"})
        .addOption({.key = "quiet", .names = {"-q", "--quiet"}, .help = "Quiet", .kind = OptionKind::Flag})
        .addOption({.key = "simulate", .names = {"-s", "--simulate"}, .kind = OptionKind::Flag})
        .addOption({.key = "params",
                    .names = {"-p", "--param"},
                    .kind = OptionKind::Repeated,
                    .listValidator =
                        [this](const std::vector<std::string> &values) {
                          for (const auto &v : values) {
                            if (v.find(':') == std::string::npos) {
                              throw UsageError("'" + v + "' is not key:value");
                            }
                          }
                          log.push_back("validator:params");
                        }})
        .addOption({.key = "config",
                    .names = {"-c", "--config"},
                    .valueName = "FILE",
                    .defaultValue = "default.json",
                    .validator =
                        [this](const std::string &v) {
                          // Reads another option of its command, as a validator that resolves a path would.
                          log.push_back("validator:config=" + upload->value("dir") + "/" + v);
                          if (v == missingConfig) {
                            throw UsageError("The config file '" + v + "' doesn't exist.");
                          }
                        }})
        .addOption({.key = "url", .names = {"-u", "--url"}, .defaultValue = "https://x", .hidden = true})
        .addArgument({.key = "groups", .help = "Groups", .minCount = 0, .maxCount = -1});
    root->addSubcommand(std::move(uploadCommand));

    auto copyCommand = std::make_unique<RecordingCommand>("copy", log);
    copy = copyCommand.get();
    copy->addArgument({.key = "source", .minCount = 1, .maxCount = -1}).addArgument({.key = "target"});
    root->addSubcommand(std::move(copyCommand));

    auto branchCommand = std::make_unique<RecordingCommand>("branch", log, "Manage branches");
    branch = branchCommand.get();
    branch->addOption({.key = "branch", .names = {"-b", "--branch"}, .validator = [this](const std::string &v) {
                         log.push_back("validator:branch=" + v);
                       }});
    auto listCommand = std::make_unique<RecordingCommand>("list", log, "List branches");
    list = listCommand.get();
    auto deleteCommand = std::make_unique<RecordingCommand>("delete", log, "Delete a branch");
    remove = deleteCommand.get();
    remove->addArgument({.key = "name", .validator = [this](const std::vector<std::string> &v) {
                           log.push_back("validator:name=" + v.at(0));
                           if (v.at(0) == "main") {
                             throw UsageError("cannot delete main");
                           }
                         }});
    branch->addSubcommand(std::move(listCommand)).addSubcommand(std::move(deleteCommand));
    root->addSubcommand(std::move(branchCommand));

    auto dumpCommand = std::make_unique<RecordingCommand>("dump", log, "Dump everything", true);
    dump = dumpCommand.get();
    root->addSubcommand(std::move(dumpCommand));
  }
};

struct Result {
  Outcome outcome;
  std::string out;
  std::string err;
};

Result parse(Command &root, const std::vector<std::string> &args, std::map<std::string, std::string> variables = {},
             std::map<std::string, std::string> files = {}) {
  Environment env{[variables](const std::string &name) -> std::optional<std::string> {
                    auto found = variables.find(name);
                    return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
                  },
                  [files](const std::string &path) -> std::string {
                    auto found = files.find(path);
                    if (found == files.end()) {
                      throw std::runtime_error("No such file or directory");
                    }
                    return found->second;
                  }};
  std::ostringstream out;
  std::ostringstream err;
  Outcome outcome = parseAndRun(root, args, env, out, err, "_PROG_COMPLETE");
  return {outcome, out.str(), err.str()};
}

std::string joined(const std::vector<std::string> &values) {
  std::string text;
  for (const auto &v : values) {
    text += (text.empty() ? "" : ",") + v;
  }
  return "[" + text + "]";
}

// Everything the upload command received, in one comparable line.
std::string uploadSummary(const Command &upload) {
  return "d=" + upload.value("dir") + " q=" + std::to_string(upload.flag("quiet")) +
         " s=" + std::to_string(upload.flag("simulate")) + " p=" + joined(upload.values("params")) +
         " c=" + upload.value("config") + " u=" + upload.value("url") + " groups=" + joined(upload.values("groups"));
}

TEST(Parser, readsEveryOptionForm) {
  struct Row {
    std::vector<std::string> args;
    std::string expected;
  };
  const std::string defaults = " c=default.json u=https://x";
  const Row rows[] = {
      {{"upload"}, "d= q=0 s=0 p=[]" + defaults + " groups=[]"},
      {{"upload", "--working-dir", "dir"}, "d=dir q=0 s=0 p=[]" + defaults + " groups=[]"},
      {{"upload", "--working-dir=dir"}, "d=dir q=0 s=0 p=[]" + defaults + " groups=[]"},
      {{"upload", "--working-dir=a=b"}, "d=a=b q=0 s=0 p=[]" + defaults + " groups=[]"},
      {{"upload", "--working-dir="}, "d= q=0 s=0 p=[]" + defaults + " groups=[]"},
      {{"upload", "-d", "dir"}, "d=dir q=0 s=0 p=[]" + defaults + " groups=[]"},
      {{"upload", "-ddir"}, "d=dir q=0 s=0 p=[]" + defaults + " groups=[]"},
      {{"upload", "-d", "first", "--working-dir=second", "-dthird"}, "d=third q=0 s=0 p=[]" + defaults + " groups=[]"},
      {{"upload", "-d", "--quiet"}, "d=--quiet q=0 s=0 p=[]" + defaults + " groups=[]"},
      {{"upload", "-d", "--"}, "d=-- q=0 s=0 p=[]" + defaults + " groups=[]"},
      {{"upload", "-qs"}, "d= q=1 s=1 p=[]" + defaults + " groups=[]"},
      {{"upload", "-q", "--simulate", "-q"}, "d= q=1 s=1 p=[]" + defaults + " groups=[]"},
      {{"upload", "-qd", "dir"}, "d=dir q=1 s=0 p=[]" + defaults + " groups=[]"},
      {{"upload", "-sqddir"}, "d=dir q=1 s=1 p=[]" + defaults + " groups=[]"},
      {{"upload", "-p", "a:1", "--param=b:2", "-pc:3", "--param", "a:1"},
       "d= q=0 s=0 p=[a:1,b:2,c:3,a:1]" + defaults + " groups=[]"},
      {{"upload", "g1", "-q", "g2"}, "d= q=1 s=0 p=[]" + defaults + " groups=[g1,g2]"},
      {{"upload", "--", "-q", "--", "g"}, "d= q=0 s=0 p=[]" + defaults + " groups=[-q,--,g]"},
      {{"upload", "-"}, "d= q=0 s=0 p=[]" + defaults + " groups=[-]"},
      {{"upload", "--url", "http://local", "-c", "mine.json"}, "d= q=0 s=0 p=[] c=mine.json u=http://local groups=[]"},
      {{"upload", "-ufirst", "-u", "second"}, "d= q=0 s=0 p=[] c=default.json u=second groups=[]"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(joined(row.args));
    Tree tree;
    Result result = parse(*tree.root, row.args);
    ASSERT_EQ(result.err, "");
    EXPECT_FALSE(result.outcome.ended);
    EXPECT_EQ(result.outcome.status, 0);
    EXPECT_EQ(uploadSummary(*tree.upload), row.expected);
  }
}

TEST(Parser, reportsWhatWasGiven) {
  Tree tree;
  parse(*tree.root, {"upload", "-q", "--working-dir=", "g"});
  EXPECT_TRUE(tree.upload->given("quiet"));
  EXPECT_TRUE(tree.upload->given("dir")); // given, although empty
  EXPECT_FALSE(tree.upload->given("simulate"));
  EXPECT_FALSE(tree.upload->given("config")); // its default does not count
  EXPECT_FALSE(tree.upload->given("params"));
  EXPECT_TRUE(tree.upload->given("groups"));
  EXPECT_EQ(tree.root->invokedSubcommand(), tree.upload);
  EXPECT_EQ(tree.upload->invokedSubcommand(), nullptr);
  EXPECT_EQ(tree.root->value("proxy"), "");
}

TEST(Parser, sharesPositionalWordsAmongArguments) {
  struct Row {
    std::vector<std::string> args;
    std::string sources;
    std::string target;
  };
  const Row rows[] = {
      {{"copy", "a", "b"}, "[a]", "[b]"},
      {{"copy", "a", "b", "c"}, "[a,b]", "[c]"},
      {{"copy", "a", "--", "-b"}, "[a]", "[-b]"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(joined(row.args));
    Tree tree;
    Result result = parse(*tree.root, row.args);
    ASSERT_EQ(result.err, "");
    EXPECT_EQ(joined(tree.copy->values("source")), row.sources);
    EXPECT_EQ(joined(tree.copy->values("target")), row.target);
  }
}

TEST(Parser, reportsUsageErrorsWithUsageLineAndMessage) {
  struct Row {
    std::vector<std::string> args;
    std::string usage; // first two lines
    std::string message;
  };
  const std::string rootUsage = "Usage: prog [OPTIONS] COMMAND [ARGS]...\nTry 'prog --help' for help.\n";
  const std::string uploadUsage = "Usage: prog upload [OPTIONS] [GROUPS]...\nTry 'prog upload --help' for help.\n";
  const std::string copyUsage = "Usage: prog copy [OPTIONS] SOURCE... TARGET\nTry 'prog copy --help' for help.\n";
  const std::string branchUsage =
      "Usage: prog branch [OPTIONS] COMMAND [ARGS]...\nTry 'prog branch --help' for help.\n";
  const std::string listUsage = "Usage: prog branch list [OPTIONS]\nTry 'prog branch list --help' for help.\n";
  const std::string deleteUsage =
      "Usage: prog branch delete [OPTIONS] NAME\nTry 'prog branch delete --help' for help.\n";
  const Row rows[] = {
      {{"nope"}, rootUsage, "No such command 'nope'."},
      {{"--nope"}, rootUsage, "No such option: --nope"},
      {{"--proxy"}, rootUsage, "Option '--proxy' requires a value."},
      {{"upload", "--nope"}, uploadUsage, "No such option: --nope"},
      {{"upload", "--nope=1"}, uploadUsage, "No such option: --nope"},
      {{"upload", "-qx"}, uploadUsage, "No such option: -x"},
      {{"upload", "-qxy"}, uploadUsage, "No such option: -x"},
      {{"upload", "-xq"}, uploadUsage, "No such option: -xq"},
      {{"upload", "-q\xc3\xa9"}, uploadUsage, "No such option: -\xc3\xa9"},
      {{"upload", "--x\x1b]0;OWNED\x07\x1b[2J"}, uploadUsage, "No such option: --x\\u001b]0;OWNED\\u0007\\u001b[2J"},
      {{"upload", "--x\tb\nDone."}, uploadUsage, "No such option: --x\\u0009b\\u000aDone."},
      {{"upload", "-d"}, uploadUsage, "Option '-d' requires a value."},
      {{"upload", "-q", "--working-dir"}, uploadUsage, "Option '--working-dir' requires a value."},
      {{"upload", "-qd"}, uploadUsage, "Option '-d' requires a value."},
      {{"upload", "--quiet=yes"}, uploadUsage, "Option '--quiet' does not take a value."},
      {{"upload", "--help=yes"}, uploadUsage, "Option '--help' does not take a value."},
      {{"upload", "--proxy", "x"}, uploadUsage, "No such option: --proxy"}, // the root's option belongs before
      {{"upload", "-c", "absent.json"},
       uploadUsage,
       "Invalid value for '-c' / '--config': The config file 'absent.json' doesn't exist."},
      {{"upload", "-p", "a:1", "-p", "b"}, uploadUsage, "Invalid value for '-p' / '--param': 'b' is not key:value"},
      {{"copy"}, copyUsage, "Missing argument 'SOURCE'."},
      {{"copy", "--"}, copyUsage, "Missing argument 'SOURCE'."},
      {{"copy", "a"}, copyUsage, "Missing argument 'TARGET'."},
      {{"branch", "-b", "x", "upload"}, branchUsage, "No such command 'upload'."},
      {{"branch", "list", "-b", "x"}, listUsage, "No such option: -b"}, // a group's option belongs before
      {{"branch", "list", "extra"}, listUsage, "Got unexpected extra argument (extra)"},
      {{"branch", "list", "a\nDone."}, listUsage, "Got unexpected extra argument (a\\u000aDone.)"},
      {{"branch", "delete"}, deleteUsage, "Missing argument 'NAME'."},
      {{"branch", "delete", "a", "b", "c"}, deleteUsage, "Got unexpected extra arguments (b c)"},
      {{"branch", "delete", "main"}, deleteUsage, "Invalid value for 'NAME': cannot delete main"},
      {{"branch", "--", "list"}, branchUsage, "Got unexpected extra argument (list)"},
      {{"upload", "@args"}, rootUsage, "Cannot read argument file 'args': No such file or directory"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(joined(row.args));
    Tree tree;
    Result result = parse(*tree.root, row.args);
    EXPECT_TRUE(result.outcome.ended);
    EXPECT_EQ(result.outcome.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, row.usage + "\nError: " + row.message + "\n");
    for (const auto &entry : tree.log) {
      EXPECT_EQ(entry.rfind("run:", 0), std::string::npos) << entry;
    }
  }
}

TEST(Parser, printsHelpOfTheCommandConcerned) {
  struct Row {
    std::vector<std::string> args;
    std::string command; // "root", "upload", "branch", "list"
  };
  const Row rows[] = {
      {{}, "root"},               // empty line, printHelpOnEmptyArgs
      {{"--proxy", "p"}, "root"}, // no subcommand named
      {{"-h"}, "root"},
      {{"--help"}, "root"},
      {{"upload", "--help"}, "upload"},
      {{"upload", "-qh"}, "upload"},              // inside a cluster
      {{"upload", "--help", "--nope"}, "upload"}, // help wins over what follows
      {{"upload", "-p", "x", "-h"}, "upload"},    // the list validator would reject x
      {{"copy", "-h"}, "copy"},                   // arguments would be missing
      {{"branch"}, "branch"},
      {{"branch", "-b", "x"}, "branch"},
      {{"branch", "--help", "list"}, "branch"},
      {{"branch", "list", "-h"}, "list"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(joined(row.args));
    Tree tree;
    std::map<std::string, const Command *> commands = {{"root", tree.root.get()},
                                                       {"upload", tree.upload},
                                                       {"copy", tree.copy},
                                                       {"branch", tree.branch},
                                                       {"list", tree.list}};
    Result result = parse(*tree.root, row.args);
    EXPECT_TRUE(result.outcome.ended);
    EXPECT_EQ(result.outcome.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, HelpFormatter::helpPage(*commands.at(row.command)));
    EXPECT_EQ(tree.log, Log{});
  }
}

TEST(Parser, optionValueEqualToHelpIsAValue) {
  Tree tree;
  Result result = parse(*tree.root, {"upload", "-d", "--help"});
  EXPECT_FALSE(result.outcome.ended);
  EXPECT_EQ(tree.upload->value("dir"), "--help");
}

TEST(Parser, declaredHelpNamesBelongToTheCommand) {
  Command root("prog");
  root.addOption({.key = "host", .names = {"-h", "--host"}});
  Result result = parse(root, {"-h", "example"});
  EXPECT_FALSE(result.outcome.ended);
  EXPECT_EQ(root.value("host"), "example");

  result = parse(root, {"--help"});
  EXPECT_TRUE(result.outcome.ended);
  EXPECT_EQ(result.outcome.status, 0);
  EXPECT_NE(result.out.find("  --help"), std::string::npos);
  EXPECT_EQ(result.out.find("-h, --help"), std::string::npos);
}

TEST(Parser, validatesTheWholePathBeforeRunningParentFirst) {
  Tree tree;
  Result result = parse(*tree.root, {"--proxy", "p", "branch", "-b", "dev", "delete", "old"});
  EXPECT_FALSE(result.outcome.ended);
  EXPECT_EQ(tree.log, (Log{"validator:proxy=p", "validate:prog", "validator:branch=dev", "validate:branch",
                           "validator:name=old", "validate:delete", "run:prog", "run:branch", "run:delete"}));
  EXPECT_EQ(tree.root->invokedSubcommand(), tree.branch);
  EXPECT_EQ(tree.branch->invokedSubcommand(), tree.remove);
}

TEST(Parser, runsValidatorsOnDefaults) {
  Tree tree;
  tree.missingConfig = "default.json";
  Result result = parse(*tree.root, {"upload", "-d", "work"});
  EXPECT_EQ(result.outcome.status, 1);
  EXPECT_NE(result.err.find("Error: Invalid value for '-c' / '--config': The config file 'default.json' doesn't "
                            "exist.\n"),
            std::string::npos);
  // The validator saw the other option's final value.
  EXPECT_EQ(tree.log,
            (Log{"validator:proxy=", "validate:prog", "validator:params", "validator:config=work/default.json"}));
}

TEST(Parser, aLaterRejectionStopsEveryRun) {
  Tree tree;
  tree.list->rejectWith = "list is unavailable";
  Result result = parse(*tree.root, {"branch", "list"});
  EXPECT_EQ(result.outcome.status, 1);
  EXPECT_EQ(result.err, "Usage: prog branch list [OPTIONS]\nTry 'prog branch list --help' for help.\n\n"
                        "Error: list is unavailable\n");
  EXPECT_EQ(tree.log,
            (Log{"validator:proxy=", "validate:prog", "validator:branch=", "validate:branch", "validate:list"}));
}

TEST(Parser, groupRunsAloneWhenAllowed) {
  Tree tree;
  tree.branch->runsAlone = true;
  Result result = parse(*tree.root, {"branch", "-b", "x"});
  EXPECT_FALSE(result.outcome.ended);
  EXPECT_EQ(tree.branch->invokedSubcommand(), nullptr);
  EXPECT_EQ(tree.log.back(), "run:branch");
}

TEST(Parser, subcommandHelpWhenNothingFollowsIt) {
  Tree tree;
  tree.copy->helpWhenEmpty = true;
  Result result = parse(*tree.root, {"copy"});
  EXPECT_EQ(result.outcome.status, 0);
  EXPECT_EQ(result.out, HelpFormatter::helpPage(*tree.copy));
  result = parse(*tree.root, {"copy", "a"}); // something follows: parsed as usual
  EXPECT_EQ(result.outcome.status, 1);
}

TEST(Parser, hiddenCommandRuns) {
  Tree tree;
  Result result = parse(*tree.root, {"dump"});
  EXPECT_FALSE(result.outcome.ended);
  EXPECT_EQ(tree.log.back(), "run:dump");
}

TEST(Parser, expandsArgumentFiles) {
  struct Row {
    std::vector<std::string> args;
    std::string expected;
  };
  const std::map<std::string, std::string> files = {
      {"opts", "-q\n--working-dir 'my dir'\n-p \"a:b c\"\n"},
      {"empty", ""},
      {"nested", "@opts g"},
  };
  const Row rows[] = {
      {{"upload", "@opts", "g"}, "d=my dir q=1 p=[a:b c] groups=[g]"},
      {{"@empty", "upload", "@empty"}, "d= q=0 p=[] groups=[]"},
      {{"upload", "@@opts", "@"}, "d= q=0 p=[] groups=[@opts,@]"},
      {{"upload", "@nested"}, "d= q=0 p=[] groups=[@opts,g]"}, // words from a file are not expanded again
      {{"upload", "-p", "@@x:y"}, "d= q=0 p=[@x:y] groups=[]"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(joined(row.args));
    Tree tree;
    Result result = parse(*tree.root, row.args, {}, files);
    ASSERT_EQ(result.err, "");
    EXPECT_EQ("d=" + tree.upload->value("dir") + " q=" + std::to_string(tree.upload->flag("quiet")) +
                  " p=" + joined(tree.upload->values("params")) + " groups=" + joined(tree.upload->values("groups")),
              row.expected);
  }
}

TEST(Parser, argumentFileThatExpandsToNothingCountsAsEmptyLine) {
  Tree tree;
  Result result = parse(*tree.root, {"@empty"}, {}, {{"empty", " \n"}});
  EXPECT_EQ(result.outcome.status, 0);
  EXPECT_EQ(result.out, HelpFormatter::helpPage(*tree.root));
}

TEST(Parser, brokenArgumentFileIsAUsageError) {
  Tree tree;
  Result result = parse(*tree.root, {"upload", "@bad"}, {}, {{"bad", "-p 'open"}});
  EXPECT_EQ(result.outcome.status, 1);
  EXPECT_EQ(result.err, "Usage: prog [OPTIONS] COMMAND [ARGS]...\nTry 'prog --help' for help.\n\n"
                        "Error: Argument file 'bad' ends inside a single-quoted word.\n");
}

TEST(Parser, completionVariablePrintsScriptBeforeAnyParsing) {
  struct Row {
    std::string value;
    CompletionScript::Shell shell;
  };
  const Row rows[] = {
      {"fish", CompletionScript::Shell::Fish}, {"  ZSH\n", CompletionScript::Shell::Zsh},
      {"", CompletionScript::Shell::Bash},     {"bash", CompletionScript::Shell::Bash},
      {"tcsh", CompletionScript::Shell::Bash},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.value);
    Tree tree;
    // The line would otherwise be a usage error.
    Result result = parse(*tree.root, {"upload", "--nope", "@missing"}, {{"_PROG_COMPLETE", row.value}});
    EXPECT_TRUE(result.outcome.ended);
    EXPECT_EQ(result.outcome.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, CompletionScript::generate(*tree.root, row.shell));
    EXPECT_EQ(tree.log, Log{});
  }
}

TEST(Parser, otherEnvironmentVariablesDoNotTriggerCompletion) {
  Tree tree;
  Result result = parse(*tree.root, {"dump"}, {{"_OTHER_COMPLETE", "bash"}});
  EXPECT_FALSE(result.outcome.ended);
}

TEST(Parser, secondParseStartsAfresh) {
  Tree tree;
  parse(*tree.root, {"--proxy", "p", "upload", "-q", "-p", "a:1", "g"});
  Result result = parse(*tree.root, {"branch", "list"});
  ASSERT_FALSE(result.outcome.ended);
  EXPECT_EQ(tree.root->value("proxy"), "");
  EXPECT_EQ(tree.root->invokedSubcommand(), tree.branch);
  EXPECT_THROW(tree.upload->flag("quiet"), std::logic_error); // no longer on the invoked path
}

TEST(Command, accessorsRejectUnparsedCommandsAndWrongKeys) {
  Tree tree;
  EXPECT_THROW(tree.upload->value("dir"), std::logic_error); // not parsed yet
  parse(*tree.root, {"upload"});
  EXPECT_NO_THROW(tree.upload->value("dir"));
  EXPECT_THROW(tree.upload->value("quiet"), std::logic_error);   // a flag
  EXPECT_THROW(tree.upload->flag("dir"), std::logic_error);      // a value option
  EXPECT_THROW(tree.upload->values("dir"), std::logic_error);    // a value option
  EXPECT_THROW(tree.upload->value("nothing"), std::logic_error); // undeclared
  EXPECT_THROW(tree.upload->given("nothing"), std::logic_error); // undeclared
  EXPECT_THROW(tree.copy->values("source"), std::logic_error);   // not invoked
}

TEST(Command, rejectsBadDeclarations) {
  struct Row {
    const char *what;
    std::function<void(Command &)> declare;
  };
  const Row rows[] = {
      {"empty key", [](Command &c) { c.addOption({.key = "", .names = {"-x"}}); }},
      {"no names", [](Command &c) { c.addOption({.key = "x"}); }},
      {"duplicate key", [](Command &c) { c.addOption({.key = "dup", .names = {"-y"}}); }},
      {"key of an argument", [](Command &c) { c.addOption({.key = "arg", .names = {"-y"}}); }},
      {"duplicate name", [](Command &c) { c.addOption({.key = "other", .names = {"--dup"}}); }},
      {"name without dash", [](Command &c) { c.addOption({.key = "x", .names = {"x"}}); }},
      {"bare double dash", [](Command &c) { c.addOption({.key = "x", .names = {"--"}}); }},
      {"name with equals", [](Command &c) { c.addOption({.key = "x", .names = {"--a=b"}}); }},
      {"name with space", [](Command &c) { c.addOption({.key = "x", .names = {"--a b"}}); }},
      {"name with quote", [](Command &c) { c.addOption({.key = "x", .names = {"--a'b"}}); }},
      {"argument key reused", [](Command &c) { c.addArgument({.key = "dup"}); }},
      {"negative minimum", [](Command &c) { c.addArgument({.key = "n", .minCount = -1}); }},
      {"maximum below minimum", [](Command &c) { c.addArgument({.key = "n", .minCount = 2, .maxCount = 1}); }},
      {"zero maximum", [](Command &c) { c.addArgument({.key = "n", .minCount = 0, .maxCount = 0}); }},
      {"null subcommand", [](Command &c) { c.addSubcommand(nullptr); }},
      {"duplicate subcommand", [](Command &c) { c.addSubcommand(std::make_unique<Command>("sub")); }},
      {"command name with dash", [](Command &) { Command bad("-x"); }},
      {"command name with slash", [](Command &) { Command bad("a/b"); }},
      {"empty command name", [](Command &) { Command bad(""); }},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    Command command("prog");
    command.addOption({.key = "dup", .names = {"--dup"}}).addArgument({.key = "arg"});
    command.addSubcommand(std::make_unique<Command>("sub"));
    EXPECT_THROW(row.declare(command), std::invalid_argument);
  }
}

} // namespace parser_test
} // namespace cli::platform::cmdline
