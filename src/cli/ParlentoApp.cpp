/*
 * Starts the program and drives one run of the command line. main prepares the standard streams,
 * the signal thread and the descriptor limit, then start calls execute, which resets the
 * process-wide flags and the recorded exit code, builds the command tree and lets the parser run
 * it with an environment that reads argument files through readArgumentFile. The root command
 * stores the proxy and prints the banner unless bannerSuppressed says otherwise. start checks that
 * standard output took everything before ending the process with the status, and any exception
 * escaping the parse or a command is reported through ExceptionProcessor, whose recorded exit code
 * becomes the status.
 */
#include "cli/ParlentoApp.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/Settings.hpp"
#include "cli/commands/AbstractBaseCommand.hpp"
#include "cli/commands/BatchCommand.hpp"
#include "cli/commands/BranchCommand.hpp"
#include "cli/commands/CdnCommand.hpp"
#include "cli/commands/ConversionCommand.hpp"
#include "cli/commands/DownloadCommand.hpp"
#include "cli/commands/DumpCommand.hpp"
#include "cli/commands/FileCommand.hpp"
#include "cli/commands/IosCommand.hpp"
#include "cli/commands/LanguagesCommand.hpp"
#include "cli/commands/ListCommand.hpp"
#include "cli/commands/SchemaCommand.hpp"
#include "cli/commands/TagCommand.hpp"
#include "cli/commands/TranslateCommand.hpp"
#include "cli/commands/UploadCommand.hpp"
#include "cli/platform/ControlCharacters.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/SignalThread.hpp"
#include "cli/platform/StandardOutput.hpp"
#include "cli/platform/Tools.hpp"
#include "cli/platform/cmdline/Parser.hpp"
#include "cli/platform/io/BoundedRead.hpp"
#include "cli/platform/io/DescriptorBudget.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "cli/platform/io/OwnDescriptor.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace cli {
namespace {

// Environment variable whose mere presence marks a shell-completion request: the parser receives
// its name, and bannerSuppressed drops the banner when it is set, whatever its value.
constexpr const char *kCompletionVariable = "_PARLENTO_COMPLETE";

// Reads an argument file for the parser, refusing it unless it fits within kMaxArgumentFileBytes;
// a path that namesStandardStreamClosedAtStart accepts is never opened and is reported as a file
// that cannot be opened.
std::string readArgumentFile(const std::string &path) {
  const platform::io::FileHandle file(
      platform::io::namesStandardStreamClosedAtStart(path) ? nullptr : std::fopen(path.c_str(), "rb"));
  if (!file) {
    throw std::runtime_error("Cannot open file " + platform::inlineName(path) + ".");
  }
  // readAtMost yields no text when the file holds more than the limit; the read error is checked
  // first, so a failing read is reported as such and not as an oversized file.
  std::optional<std::string> text = platform::io::readAtMost(file.get(), platform::cmdline::kMaxArgumentFileBytes);
  if (std::ferror(file.get()) != 0) {
    throw std::runtime_error("Cannot read file " + platform::inlineName(path) + ".");
  }
  if (!text) {
    throw std::runtime_error("File " + platform::inlineName(path) + " is larger than " +
                             platform::io::byteCountText(platform::cmdline::kMaxArgumentFileBytes) + ".");
  }
  return std::move(*text);
}

// invoked may be null when no subcommand was chosen: both casts then yield null and only the
// environment and --csv decide; the schema command is asked through a cast of its own.
bool bannerSuppressed(const platform::cmdline::Command *invoked) {
  if (const auto *command = dynamic_cast<const commands::AbstractBaseCommand *>(invoked);
      command != nullptr && command->quietHeader()) {
    return true;
  }
  if (const auto *schema = dynamic_cast<const commands::SchemaCommand *>(invoked);
      schema != nullptr && schema->quietHeader()) {
    return true;
  }
  return platform::getenv(kCompletionVariable).has_value() || platform::getenv("_PARLENTO_QUIET").has_value() ||
         TOTAL_QUIET_MODE;
}

// A run that could not print all it had to has not succeeded, whatever else it did: it ends with 90 and the
// system's reason, said on standard error. A run that failed already keeps its own status and message.
int withStandardOutputChecked(int status) {
  // The buffered output is pushed before failure() is read, so a write that fails only at this
  // flush is still seen.
  platform::StandardOutput::flush();
  const std::optional<int> failure = platform::StandardOutput::failure();
  // Example: a command that ended with 3 keeps 3 even if output also failed; a status of 0 with no
  // output failure stays 0.
  if (status != 0 || !failure) {
    return status;
  }
  ExceptionProcessor::processException(std::make_exception_ptr(
      platform::io::MpIOException("Cannot write to standard output.",
                                  std::make_exception_ptr(std::runtime_error(std::strerror(*failure))), *failure)));
  return ExceptionProcessor::exitCode;
}

} // namespace

int main(int argc, char **argv) {
  platform::openMissingStandardStreams();
  // First of all, so that every thread the program starts keeps the signals for the thread that waits for them.
  platform::SignalThread::start();
  platform::io::DescriptorBudget::raiseLimit();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.emplace_back(argv[i]);
  }
  // start never returns, since it ends the process itself, which is why main has no return
  // statement.
  ParlentoApp().start(args);
}

ParlentoApp::Main::Main() : Command("parlento") {
  addOption({.key = "proxy", .names = {"--proxy"}, .valueName = "PROXY", .help = "Configure proxy"});
}

void ParlentoApp::Main::run() {
  // The proxy is stored before the banner check, so it is set even when the banner is suppressed.
  GLOBAL_PROXY = proxy();
  if (bannerSuppressed(invokedSubcommand())) {
    return;
  }
  line(platform::LineText("Parlento CLI, ") + settings::kVersion);
  line("Command-line tool for the Parlento platform.");
  line(platform::LineText("Read more information at ") + settings::kDocumentationUrl, {"mt", "mb"});
}

const std::string &ParlentoApp::Main::proxy() const { return value("proxy"); }

void ParlentoApp::start(const std::vector<std::string> &args) {
  // Help, usage lines and completion scripts are printed as every other line is, so that a failure to print them
  // is known.
  std::ostream out(&platform::StandardOutput::buffer());
  // The status from execute is checked against failed writes to standard output before the process
  // ends with it.
  platform::exit(withStandardOutputChecked(execute(args, out, std::cerr)));
}

std::unique_ptr<ParlentoApp::Main> ParlentoApp::buildRoot() {
  auto root = std::make_unique<Main>();
  root->addSubcommand(std::make_unique<commands::UploadCommand>());
  root->addSubcommand(std::make_unique<commands::DownloadCommand>());
  root->addSubcommand(std::make_unique<commands::ListCommand>());
  root->addSubcommand(std::make_unique<commands::LanguagesCommand>());
  root->addSubcommand(std::make_unique<commands::FileCommand>());
  root->addSubcommand(std::make_unique<commands::TagCommand>());
  root->addSubcommand(std::make_unique<commands::CdnCommand>());
  root->addSubcommand(std::make_unique<commands::ConversionCommand>());
  root->addSubcommand(std::make_unique<commands::IosCommand>());
  root->addSubcommand(std::make_unique<commands::BranchCommand>());
  root->addSubcommand(std::make_unique<commands::BatchCommand>());
  root->addSubcommand(std::make_unique<commands::TranslateCommand>());
  root->addSubcommand(std::make_unique<commands::SchemaCommand>());
  root->addSubcommand(std::make_unique<commands::DumpCommand>());
  return root;
}

int ParlentoApp::execute(const std::vector<std::string> &args, std::ostream &out, std::ostream &err) {
  // The default tree is buildRoot's, converted to the parser's base type; other callers can pass
  // their own factory to the second overload.
  return execute(args, out, err, [] { return std::unique_ptr<platform::cmdline::Command>(buildRoot()); });
}

int ParlentoApp::execute(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
                         const std::function<std::unique_ptr<platform::cmdline::Command>()> &buildTree) {
  // Both resets happen on every call, so a second execute in the same process starts without the
  // flags or the exit code of the previous one.
  resetGlobalOptions();
  ExceptionProcessor::exitCode = 0;
  try {
    // Decided on whole arguments before parsing, so that CSV output is never preceded by anything.
    TOTAL_QUIET_MODE = std::find(args.begin(), args.end(), "--csv") != args.end();
    auto root = buildTree();
    const platform::cmdline::Environment environment{.getenv = platform::getenv, .readFile = readArgumentFile};
    const auto outcome = platform::cmdline::parseAndRun(*root, args, environment, out, err, kCompletionVariable);
    // Both streams are flushed here, so help and usage text reach their destination before the
    // status is returned.
    out.flush();
    err.flush();
    // When the parser reports that it ended the run, its own status is returned; otherwise the
    // status is the exit code ExceptionProcessor recorded, still 0 when no failure was processed.
    if (outcome.ended) {
      return outcome.status;
    }
  } catch (...) {
    // A failure that escaped a command must not pass for success: report it like any other.
    ExceptionProcessor::processException(std::current_exception());
  }
  return ExceptionProcessor::exitCode;
}

} // namespace cli
