/*
 * Tests CompletionScript. It builds one command tree, generates a completion script for bash, zsh
 * and fish, and runs the real shell through the driver scripts shared with the end-to-end tests.
 * It compares the sorted words offered for typed lines, and the tests skip when a shell is not
 * installed. Each test gets a fresh temporary folder holding the generated script and a few files
 * and folders for path completion. Separate tests check hidden items, the shell chosen from a name
 * and the registration line for the root name.
 */
#include "cli/platform/cmdline/CompletionScript.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace cli::platform::cmdline {
namespace completion_script_test {

namespace fs = std::filesystem;
using Shell = CompletionScript::Shell;
using Words = std::vector<std::string>;

// prog [--proxy] { upload [-c FILE] [-d DIR] [-p]... [-q] [--url (hidden)] [GROUPS]... | branch [-b] { list | merge }
//                | dump (hidden) [--secret-opt] }
std::unique_ptr<Command> makeTree() {
  auto root = std::make_unique<Command>("prog");
  root->addOption({.key = "proxy", .names = {"--proxy"}, .valueName = "PROXY", .help = "Configure proxy"});
  auto upload = std::make_unique<Command>("upload", "Upload the project's files");
  // The help text mixes double and single quotes, a backslash, "$HOME" and backticks, so the
  // generated script must quote them correctly for the shell to load it.
  upload
      ->addOption({.key = "config",
                   .names = {"-c", "--config"},
                   .valueName = "FILE",
                   .help = "Configuration \"file\"; see 'docs' \\ $HOME `x`",
                   .completion = ValueCompletion::Path})
      .addOption({.key = "dir",
                  .names = {"-d", "--dir"},
                  .valueName = "DIR",
                  .help = "A folder",
                  .completion = ValueCompletion::Directory})
      .addOption({.key = "param", .names = {"-p", "--param"}, .help = "key:value pair", .kind = OptionKind::Repeated})
      .addOption({.key = "quiet", .names = {"-q", "--quiet"}, .help = "Say less", .kind = OptionKind::Flag})
      .addOption({.key = "url", .names = {"--url"}, .hidden = true})
      .addArgument({.key = "groups", .minCount = 0, .maxCount = -1});
  root->addSubcommand(std::move(upload));
  auto branch = std::make_unique<Command>("branch", "Manage branches:\nsecond line");
  branch->addOption({.key = "branch", .names = {"-b", "--branch"}});
  branch->addSubcommand(std::make_unique<Command>("list", "List: all of them"));
  branch->addSubcommand(std::make_unique<Command>("merge"));
  root->addSubcommand(std::move(branch));
  auto dump = std::make_unique<Command>("dump", "Dump", true);
  dump->addOption({.key = "secret", .names = {"--secret-opt"}});
  root->addSubcommand(std::move(dump));
  return root;
}

// Wraps text in single quotes for sh, writing each quote as '\'' so that "it's" becomes 'it'\''s'.
std::string quoted(const std::string &text) {
  std::string result = "'";
  for (char c : text) {
    result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return result + "'";
}

// The shell drivers shared with the end-to-end tests: each prints what its shell offers for a typed line.
// CTest names the source tree; __FILE__ serves a direct run, but a compiler cache may have made it relative
// to the build folder, so it is made absolute against the folder the test was started from only as a fallback.
fs::path driverDirectory() {
  // An empty PARLENTO_SOURCE_DIR is treated as unset, which falls back to the path built from
  // __FILE__.
  if (const char *source = std::getenv("PARLENTO_SOURCE_DIR"); source != nullptr && *source != '\0') {
    return fs::path(source) / "tests" / "e2e";
  }
  return fs::absolute(fs::path(__FILE__)).parent_path() / ".." / ".." / ".." / "e2e";
}

// program is the shell binary followed by flags that skip the user's own startup files. SetUp
// checks only the part before the first space.
struct ShellDriver {
  Shell shell;
  const char *name;
  const char *program;
  const char *driver;
};

// Lets gtest print the shell's name instead of raw bytes when it reports a parameter.
void PrintTo(const ShellDriver &driver, std::ostream *out) { *out << driver.name; }

const ShellDriver kDrivers[] = {
    {Shell::Bash, "bash", "/usr/bin/bash --norc", "cmdline_complete_bash.sh"},
    {Shell::Zsh, "zsh", "/usr/bin/zsh -f", "cmdline_complete_zsh.zsh"},
    {Shell::Fish, "fish", "/usr/bin/fish --no-config", "cmdline_complete_fish.fish"},
};

class CompletionScriptShells : public ::testing::TestWithParam<ShellDriver> {
protected:
  void SetUp() override {
    std::string program = GetParam().program;
    if (!fs::exists(program.substr(0, program.find(' ')))) {
      GTEST_SKIP() << GetParam().name << " is not installed (scripts/setup.sh installs it)";
    }
    // mkdtemp replaces the X's in place, which is why it is given the string's own writable
    // buffer.
    std::string pattern = (fs::temp_directory_path() / "parlento-completion-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    // conf.json, cool.txt and the code folder all start with "co", so path completion can be told
    // apart from folder-only completion. The script lives in "other", which is also the only entry
    // starting with "o".
    std::ofstream(directory_ / "conf.json") << "{}";
    std::ofstream(directory_ / "cool.txt") << "";
    fs::create_directory(directory_ / "other");
    fs::create_directory(directory_ / "code");
    auto tree = makeTree();
    script_ = directory_ / "other" / "script";
    std::ofstream(script_) << CompletionScript::generate(*tree, GetParam().shell);
  }

  void TearDown() override {
    // The folder is removed only when the test passed. On failure it is kept and its path is
    // printed so it can be inspected.
    if (!directory_.empty() && !HasFailure()) {
      fs::remove_all(directory_);
    } else if (!directory_.empty()) {
      std::cerr << "kept " << directory_ << "\n";
    }
  }

  // The sorted words the shell offers for line, typed in the test's directory.
  Words complete(const std::string &line) {
    // The shell runs inside the test folder so relative paths complete against the files made in
    // SetUp. stderr is merged into the output, so any shell error shows up as extra words and
    // fails the comparison.
    std::string command = "cd " + quoted(directory_.string()) + " && " + GetParam().program + " " +
                          quoted((driverDirectory() / GetParam().driver).string()) + " " + quoted(script_.string()) +
                          " " + quoted(line) + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
      ADD_FAILURE() << "cannot start " << command;
      return {};
    }
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t read = 0;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
      output.append(buffer.data(), read);
    }
    int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << output;
    Words words;
    std::istringstream lines(output);
    std::string word;
    // Blank lines are dropped and the words are sorted, so the order a shell prints them in does
    // not matter.
    while (std::getline(lines, word)) {
      if (!word.empty()) {
        words.push_back(word);
      }
    }
    std::sort(words.begin(), words.end());
    return words;
  }

  fs::path directory_;
  fs::path script_;
};

// "--help" is offered on every command, and "-h" is offered only when typed after a single dash.
// Hidden "dump" is unknown to the script, so after it the root's options and commands are offered
// again, and "--secret-opt" never appears.
TEST_P(CompletionScriptShells, completesCommandsOptionsAndValues) {
  struct Row {
    std::string line;
    Words expected;
  };
  // fish shows a folder with its closing slash.
  const std::string slash = GetParam().shell == Shell::Fish ? "/" : "";
  const std::string code = "code" + slash;
  const Row rows[] = {
      {"prog ", {"branch", "upload"}},
      {"prog up", {"upload"}},
      {"prog branch m", {"merge"}},
      {"prog --proxy branch ", {"branch", "upload"}}, // "branch" is the proxy's value
      {"prog upload --", {"--config", "--dir", "--help", "--param", "--quiet"}},
      {"prog upload -q --p", {"--param"}},
      {"prog branch -b x ", {"list", "merge"}},
      {"prog branch --branch list ", {"list", "merge"}},
      {"prog branch list -", {"--help", "-h"}},
      {"prog branch list --", {"--help"}},
      {"prog upload --config co", {code, "conf.json", "cool.txt"}},
      {"prog upload -c co", {code, "conf.json", "cool.txt"}},
      {"prog upload --dir co", {code}}, // folders only
      {"prog upload -d co", {code}},
      {"prog upload -q -d o", {"other" + slash}},
      {"prog upload -p co", {}}, // an option value without path completion
      {"prog dump --", {"--help", "--proxy"}},
      {"prog dump ", {"branch", "upload"}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(complete(row.line), row.expected);
  }
}

// The "--option=value" form must complete the value too. fish returns the whole word, including
// the option name.
TEST_P(CompletionScriptShells, completesAttachedPathValues) {
  struct Row {
    std::string line;
    Words expected;     // bash and zsh
    Words fishExpected; // fish repeats the option and shows a folder with its slash
  };
  const Row rows[] = {
      {"prog upload --config=co",
       {"code", "conf.json", "cool.txt"},
       {"--config=code/", "--config=conf.json", "--config=cool.txt"}},
      {"prog upload --dir=co", {"code"}, {"--dir=code/"}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(complete(row.line), GetParam().shell == Shell::Fish ? row.fishExpected : row.expected);
  }
}

// Hidden options, arguments and commands must not appear anywhere in the script text, not even by
// key.
TEST_P(CompletionScriptShells, leavesHiddenItemsOut) {
  std::ifstream in(script_);
  std::stringstream text;
  text << in.rdbuf();
  for (const char *hidden : {"dump", "secret", "--url", "'url'", " url "}) {
    EXPECT_EQ(text.str().find(hidden), std::string::npos) << hidden;
  }
}

INSTANTIATE_TEST_SUITE_P(Shells, CompletionScriptShells, ::testing::ValuesIn(kDrivers),
                         [](const auto &info) { return std::string(info.param.name); });

// The name is trimmed and matched without regard to case, but only whole names count. Anything
// else, including an empty name, falls back to bash.
TEST(CompletionScript, choosesShellFromTheVariable) {
  struct Row {
    std::string value;
    Shell shell;
  };
  const Row rows[] = {
      {"fish", Shell::Fish},   {" Fish\n", Shell::Fish}, {"FISH", Shell::Fish}, {"zsh", Shell::Zsh},
      {"\tZSH ", Shell::Zsh},  {"bash", Shell::Bash},    {"", Shell::Bash},     {"  ", Shell::Bash},
      {"source", Shell::Bash}, {"fishy", Shell::Bash},   {"z sh", Shell::Bash},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE("'" + row.value + "'");
    EXPECT_EQ(CompletionScript::shellFromName(row.value), row.shell);
  }
}

TEST(CompletionScript, registersForTheRootName) {
  Command root("my-tool.v2");
  // Characters in the root name that cannot appear in a shell function name become underscores in
  // the generated function name, while the registration still uses the name as given.
  EXPECT_NE(CompletionScript::generate(root, Shell::Bash)
                .find("complete -o default -F _my_tool_v2_cmdline_complete "
                      "my-tool.v2\n"),
            std::string::npos);
  EXPECT_NE(CompletionScript::generate(root, Shell::Zsh).find("compdef _my_tool_v2_cmdline_complete my-tool.v2\n"),
            std::string::npos);
  EXPECT_NE(CompletionScript::generate(root, Shell::Fish).find("complete -c my-tool.v2 -e\n"), std::string::npos);
}

} // namespace completion_script_test
} // namespace cli::platform::cmdline
