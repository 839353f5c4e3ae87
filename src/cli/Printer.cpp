#include "cli/Printer.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/platform/ControlCharacters.hpp"
#include "cli/platform/StandardOutput.hpp"
#include "cli/platform/Tools.hpp"
#include "cli/platform/Unicode.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <span>
#include <unistd.h>

namespace cli {
namespace {

bool hasStyle(Styles styles, std::string_view tag) {
  return std::find(styles.begin(), styles.end(), tag) != styles.end();
}

// How many output batches are alive; only touched by the thread that prints.
int openBatches = 0;

bool stdoutIsTerminal() {
  static const bool terminal = isatty(fileno(stdout)) == 1;
  return terminal;
}

void writeLine(std::string_view text) {
  platform::StandardOutput::write(text);
  platform::StandardOutput::write("\n");
  if (openBatches == 0 || stdoutIsTerminal()) {
    platform::StandardOutput::flush();
  }
}

// Every console line meets the terminal here, so that outside text in it (replies, file names) cannot drive the
// terminal: only the seven colour codes pass, and only while colours are on; text the service was asked to
// colour keeps its colour sequences too.
void writeOut(std::string_view text, platform::GraphicRendition rendition = platform::GraphicRendition::Escaped) {
  const Colors &c = colors();
  const std::array<std::string_view, 7> codes{c.GREEN, c.RED, c.RESET, c.BOLD, c.MAGENTA, c.YELLOW, c.CYAN};
  const std::span<const std::string_view> kept =
      GLOBAL_USE_COLORS ? std::span<const std::string_view>(codes) : std::span<const std::string_view>();
  writeLine(platform::escapeControlCharacters(text, kept,
                                              GLOBAL_USE_COLORS ? rendition : platform::GraphicRendition::Escaped));
}

void removeAll(std::string &text, const std::string &code) {
  if (code.empty()) {
    return;
  }
  for (auto at = text.find(code); at != std::string::npos; at = text.find(code, at)) {
    text.erase(at, code.size());
  }
}

bool isBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

std::string colored(const std::string &color, const platform::LineText &message) {
  std::string text = color;
  text += trimEnd(message.str());
  text += colors().RESET;
  return text;
}

} // namespace

constexpr char kGreen[] = "\x1b[32m";
constexpr char kRed[] = "\x1b[31m";
constexpr char kReset[] = "\x1b[0m";
constexpr char kBold[] = "\x1b[1m";
constexpr char kMagenta[] = "\x1b[35m";
constexpr char kYellow[] = "\x1b[33m";
constexpr char kCyan[] = "\x1b[36m";

const Colors &colors() {
  static std::once_flag once;
  static Colors values;
  std::call_once(once, [] {
    values.useColors = !platform::getenv("_PARLENTO_QUIET").has_value();
    if (values.useColors) {
      values.GREEN = kGreen;
      values.RED = kRed;
      values.RESET = kReset;
      values.BOLD = kBold;
      values.MAGENTA = kMagenta;
      values.YELLOW = kYellow;
      values.CYAN = kCyan;
    }
  });
  return values;
}

const LineColors &lineColors() {
  static const LineColors values =
      colors().useColors ? LineColors{kGreen, kRed, kReset, kBold, kMagenta, kYellow, kCyan} : LineColors{};
  return values;
}

OutputBatch::OutputBatch() noexcept { ++openBatches; }

OutputBatch::~OutputBatch() {
  if (--openBatches == 0) {
    platform::StandardOutput::flush();
  }
}

std::string_view trimEnd(std::string_view text) {
  auto end = text.find_last_not_of(" \t\r\n");
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

namespace {

void styledLine(std::string_view message, Styles styles, platform::GraphicRendition rendition) {
  const Colors &c = colors();
  if (hasStyle(styles, "mt") && !wasBlank) {
    writeOut("");
  }
  std::string prefix = hasStyle(styles, "bold") ? c.BOLD : std::string();
  std::string text = prefix;
  text += trimEnd(message);
  if (!isBlank(prefix)) {
    text += c.RESET;
  }
  if (!GLOBAL_USE_COLORS) {
    for (const std::string *code : {&c.GREEN, &c.RED, &c.RESET, &c.BOLD, &c.MAGENTA, &c.YELLOW, &c.CYAN}) {
      removeAll(text, *code);
    }
  }
  writeOut(text, rendition);
  wasBlank = false;
  if (hasStyle(styles, "mb")) {
    writeOut("");
    wasBlank = true;
  }
}

// A whole line in `color`, whose codes are the program's own.
void coloredLine(const std::string &color, const platform::LineText &message, Styles styles) {
  styledLine(colored(color, message), styles, platform::GraphicRendition::Escaped);
}

} // namespace

void line(const platform::LineText &message, Styles styles) {
  styledLine(message.str(), styles, platform::GraphicRendition::Escaped);
}

void line(std::nullopt_t, Styles styles) { line("null", styles); }

void lineColoredByService(const platform::LineText &message, Styles styles) {
  std::string text(trimEnd(message.str()));
  // A colour or style the service leaves set (concealed, black on black) would outlive the program in the
  // terminal; whenever one of its sequences passes, its text ends with a reset of every attribute.
  constexpr std::string_view kResetAll = "\x1b[0m";
  if (GLOBAL_USE_COLORS &&
      platform::escapeControlCharacters(text, {}, platform::GraphicRendition::Kept).find('\x1b') != std::string::npos) {
    text += kResetAll;
  }
  styledLine(text, styles, platform::GraphicRendition::Kept);
}

void dataLine(std::string_view text) {
  if (stdoutIsTerminal()) {
    writeLine(platform::escapeControlCharacters(text));
  } else {
    writeLine(text);
  }
  wasBlank = false;
}

void lineSuccess(const platform::LineText &message, Styles styles) { coloredLine(colors().GREEN, message, styles); }

void lineBold(const platform::LineText &message, Styles styles) { coloredLine(colors().BOLD, message, styles); }

void lineWarn(const platform::LineText &message, Styles styles) { coloredLine(colors().RED, message, styles); }

void lineInfo(const platform::LineText &message, Styles styles) { coloredLine(colors().YELLOW, message, styles); }

void lineError(const platform::LineText &message, Styles styles) {
  // A failure is never told only to a standard output that takes nothing: what waits in its buffer is pushed
  // first, so that a failure there is known, and a line that did not go is said on standard error instead.
  platform::StandardOutput::flush();
  if (colors().useColors && !platform::StandardOutput::failure()) {
    coloredLine(colors().RED + colors().BOLD, message, styles);
    platform::StandardOutput::flush();
    if (!platform::StandardOutput::failure()) {
      return;
    }
  }
  platform::printlnErr("");
  platform::printlnErr(message.str());
}

std::size_t shownWidth(const platform::LineText &text) {
  return platform::unicode::length(platform::escapeControlCharacters(text.str()));
}

} // namespace cli
